/*
 * Starts from the default page makers and replaces three of them with functions that build the
 * pages, the inspector and the first-run sheet. Each call makes a new widget without a parent, so
 * the caller has to take ownership of it.
 */
#include "app/program/ProgramPages.h"

#include "app/LaunchAtLogin.h"
#include "app/onboarding/OnboardingView.h"
#include "app/program/PageServices.h"
#include "fix/cleanup/CleanupScanner.h"
#include "fix/cleanup/CleanupView.h"
#include "fix/diagnosis/DiagnosisServices.h"
#include "fix/diagnosis/DiagnosisView.h"
#include "platform/SystemLog.h"
#include "sampling/history/AppHistoryStore.h"
#include "sampling/history/HistoryStore.h"
#include "ui/pages/overview/OverviewView.h"
#include "ui/tools/MachineSignals.h"
#include "ui/tools/agents/AgentsView.h"
#include "ui/tools/developer/DeveloperView.h"
#include "ui/tools/history/HistoryView.h"
#include "ui/tools/inspector/InspectorView.h"

namespace vellicor {

PageMakers programPageMakers(PageServices& services, const HistoryStore& history,
                             const AppHistoryStore& appHistory) {
    // Starting from the defaults keeps any maker that isn't replaced below.
    PageMakers makers = defaultPageMakers();
    makers.page = [&services, &history, &appHistory](SidebarItem item,
                                                     const PageEnvironment& env) -> QWidget* {
        switch (item) {
        case SidebarItem::overview:
            return new OverviewView(env, OverviewView::Sources::machine(&services.cleanup()));
        case SidebarItem::diagnose:
            return new DiagnosisView(env, services.diagnosis());
        case SidebarItem::cleanup:
            return new CleanupView(services.cleanup(), CleanupView::Desktop::standard());
        case SidebarItem::developer:
            return new DeveloperView(env, DeveloperView::Desktop::standard());
        case SidebarItem::agents:
            return new AgentsView(env, machineSignals());
        case SidebarItem::history:
            return new HistoryView(env, {history, appHistory});
        default:
            // An item without a case above gets the default page. Because of the default label,
            // the compiler won't point out an item added to SidebarItem later.
            return makeDefaultPage(item, env);
        }
    };
    // Captures nothing: the inspector is made from the process id and the environment of the call.
    makers.inspector = [](std::int32_t pid, const PageEnvironment& env) -> QWidget* {
        return new InspectorView(pid, env.app, InspectorView::Services::standard(env.work));
    };
    makers.onboarding = [](const PageEnvironment& env) -> QWidget* {
        // The view keeps references to the login item and the log, so both must outlive it.
        return new OnboardingView(env, standardLoginItem(), standardSystemLog());
    };
    return makers;
}

} // namespace vellicor
