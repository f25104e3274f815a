#include "app/program/ProgramPages.h"

#include "app/LaunchAtLogin.h"
#include "app/onboarding/OnboardingView.h"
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

PageMakers programPageMakers() {
    PageMakers makers = defaultPageMakers();
    makers.page = [](SidebarItem item, const PageEnvironment& env) -> QWidget* {
        switch (item) {
        case SidebarItem::overview:
            return new OverviewView(env, OverviewView::Sources::machine(&CleanupScanner::shared()));
        case SidebarItem::diagnose:
            return new DiagnosisView(env, DiagnosisServices::shared());
        case SidebarItem::cleanup:
            return new CleanupView(CleanupScanner::shared(), CleanupView::Desktop::standard());
        case SidebarItem::developer:
            return new DeveloperView(env, DeveloperView::Desktop::standard());
        case SidebarItem::agents:
            return new AgentsView(env, machineSignals());
        case SidebarItem::history:
            return new HistoryView(env, {HistoryStore::shared(), AppHistoryStore::shared()});
        default:
            return makeDefaultPage(item, env);
        }
    };
    makers.inspector = [](std::int32_t pid, const PageEnvironment& env) -> QWidget* {
        return new InspectorView(pid, env.app, InspectorView::Services::standard());
    };
    makers.onboarding = [](const PageEnvironment& env) -> QWidget* {
        return new OnboardingView(env, standardLoginItem(), standardSystemLog());
    };
    return makers;
}

} // namespace vellicor
