/*
 * Builds the cleanup and diagnosis services over the app's context, handing each the ones it
 * depends on.
 */
#include "app/program/PageServices.h"

#include "app/AppContext.h"
#include "sampling/Monitor.h"
#include "sampling/Proc.h"

#include <QDBusConnection>

namespace vellicor {

// Members are built in the order the header declares them, not the order written here. A service
// must therefore be declared after those it refers to: trash_ before cleanup_, tools_ before
// links_, model_ before ai_, and diagnosis_ last.
PageServices::PageServices(AppContext& context)
    : cleanup_(context.settings(), context.work(),
               CleanupScanner::Environment{
                   .places = CleanupScanner::Places::current(),
                   .tools = &Proc::machineTools(),
                   .trash = &trash_,
                   .tick = [&monitor = context.monitor()] { monitor.tick(); },
               }),
      power_(QDBusConnection::systemBus()), tools_(LinuxSettingsTools::fromEnvironment()),
      links_(tools_), model_(LocalModelServer::addressFromEnvironment()),
      ai_(model_, context.work()), diagnosis_{.history = context.appHistory(),
                                              .powerProfile = power_,
                                              .bootTime = boot_,
                                              .ai = ai_,
                                              .links = links_} {}

// This body runs before any member is destroyed, so the request is given up before ai_ goes.
PageServices::~PageServices() {
    model_.stop();
}

} // namespace vellicor
