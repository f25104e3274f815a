#include "ui/kit/KeyboardAccess.h"

#include "ui/kit/Palette.h"
#include "ui/kit/Shapes.h"

#include <QAbstractButton>
#include <QAccessibleObject>
#include <QAccessibleWidget>
#include <QApplication>
#include <QFocusFrame>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QProxyStyle>
#include <QWindow>

namespace vellicor {

namespace {

constexpr const char* roleProperty = "vellicorAccessibleRole";
constexpr const char* selectedProperty = "vellicorAccessibleSelected";
constexpr const char* radiusProperty = "vellicorFocusRingRadius";

// A painted widget as the accessibility tree shows it: the role it was given, selectable when
// it is one of a set, and pressable when it is a button.
class KitAccessible : public QAccessibleWidget {
public:
    KitAccessible(QWidget* widget, QAccessible::Role role) : QAccessibleWidget(widget, role) {
        if (qobject_cast<QAbstractButton*>(widget)) addControllingSignal("clicked(bool)");
    }

    QAccessible::State state() const override {
        QAccessible::State state = QAccessibleWidget::state();
        const QVariant selected = widget()->property(selectedProperty);
        if (selected.isValid()) {
            state.selectable = true;
            state.selected = selected.toBool();
            state.checkable = true;
            state.checked = selected.toBool();
        }
        return state;
    }

    // A name set on the widget wins; a label's name is the text it shows.
    QString text(QAccessible::Text t) const override {
        QString s = QAccessibleWidget::text(t);
        if (t == QAccessible::Name && s.isEmpty()) s = widget()->property("text").toString();
        return s;
    }

    QStringList actionNames() const override {
        QStringList names = QAccessibleWidget::actionNames();
        if (button() && button()->isEnabled()) names.prepend(pressAction());
        return names;
    }

    void doAction(const QString& name) override {
        if (name == pressAction() && button()) {
            button()->click();
            return;
        }
        QAccessibleWidget::doAction(name);
    }

private:
    QAbstractButton* button() const { return qobject_cast<QAbstractButton*>(widget()); }
};

// The application as the accessibility tree's root. Qt's own leaves popup windows out of its
// children, so a screen reader would never find an open popover; here every top-level window
// is a child.
class KitApplication : public QAccessibleObject {
public:
    explicit KitApplication(QObject* app) : QAccessibleObject(app) {}

    QWindow* window() const override { return nullptr; }
    int childCount() const override { return int(windows().size()); }
    int indexOfChild(const QAccessibleInterface* child) const override {
        return child ? int(windows().indexOf(child->object())) : -1;
    }
    QAccessibleInterface* parent() const override { return nullptr; }
    QAccessibleInterface* child(int index) const override {
        const QObjectList list = windows();
        return index >= 0 && index < list.size()
                   ? QAccessible::queryAccessibleInterface(list[index])
                   : nullptr;
    }
    QAccessibleInterface* focusChild() const override {
        if (QWindow* window = QGuiApplication::focusWindow())
            if (QAccessibleInterface* root = window->accessibleRoot())
                return root->focusChild() ? root->focusChild() : root;
        return nullptr;
    }
    QString text(QAccessible::Text t) const override {
        return t == QAccessible::Name ? QGuiApplication::applicationDisplayName() : QString();
    }
    QAccessible::Role role() const override { return QAccessible::Application; }
    QAccessible::State state() const override { return {}; }

private:
    static QObjectList windows() {
        QObjectList list;
        for (QWindow* window : QGuiApplication::topLevelWindows()) {
            if (window->type() == Qt::Desktop || window->type() == Qt::ToolTip) continue;
            if (QAccessibleInterface* root = window->accessibleRoot())
                if (root->object()) list.append(root->object());
        }
        return list;
    }
};

QAccessibleInterface* kitAccessibleFactory(const QString& key, QObject* object) {
    if (object && object == qApp && key == QLatin1String("QApplication"))
        return new KitApplication(object);
    if (!object || !object->isWidgetType()) return nullptr;
    const QVariant role = object->property(roleProperty);
    if (!role.isValid()) return nullptr;
    return new KitAccessible(static_cast<QWidget*>(object), QAccessible::Role(role.toInt()));
}

// Where the ring lies: 3 pixels out from the widget's edge on every side, above the widget
// (it draws only its outline).
class RingStyle : public QProxyStyle {
public:
    int pixelMetric(PixelMetric metric, const QStyleOption* option,
                    const QWidget* widget) const override {
        if (metric == PM_FocusFrameHMargin || metric == PM_FocusFrameVMargin) return ringMargin;
        return QProxyStyle::pixelMetric(metric, option, widget);
    }
    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                  QStyleHintReturn* data) const override {
        if (hint == SH_FocusFrame_AboveWidget) return 1;
        // No band-shaped mask: the ring's rounded corners reach inside the widget's box.
        if (hint == SH_FocusFrame_Mask) return 0;
        return QProxyStyle::styleHint(hint, option, widget, data);
    }
    static constexpr int ringMargin = 3;
};

// The ring: a frame Qt keeps around the focused widget's edge (and leaves out of the
// accessibility tree), drawn as a rounded outline in the accent just outside the widget.
class FocusRing : public QFocusFrame {
public:
    explicit FocusRing(QWidget* parent) : QFocusFrame(parent) {
        auto* style = new RingStyle;
        style->setParent(this);
        setStyle(style);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        const QWidget* target = widget();
        if (!target) return;
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QVariant radius = target->property(radiusProperty);
        const double r = (radius.isValid() ? radius.toDouble() : 6.0) + RingStyle::ringMargin - 1;
        painter.setPen(QPen(Palette::mint(), 2));
        painter.setBrush(Qt::NoBrush);
        painter.drawPath(continuousRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), r));
    }
};

// Follows the keyboard: the ring goes to the focused widget while keys are being used, and
// Return presses a focused button.
class KeyboardWatcher : public QObject {
public:
    explicit KeyboardWatcher(QObject* parent) : QObject(parent) {
        connect(qApp, &QApplication::focusChanged, this,
                [this](QWidget*, QWidget* now) { placeRing(now); });
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        switch (event->type()) {
        case QEvent::KeyPress: {
            auto* key = static_cast<QKeyEvent*>(event);
            if (!keyboard_) {
                keyboard_ = true;
                placeRing(QApplication::focusWidget());
            }
            if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) &&
                key->modifiers() == Qt::NoModifier && !key->isAutoRepeat() &&
                watched == QApplication::focusWidget()) {
                auto* button = qobject_cast<QAbstractButton*>(watched);
                // Push buttons that are a dialog's defaults answer Return themselves.
                if (button && button->isEnabled() && !watched->inherits("QPushButton")) {
                    button->animateClick();
                    return true;
                }
            }
            break;
        }
        case QEvent::MouseButtonPress:
            if (keyboard_) {
                keyboard_ = false;
                placeRing(nullptr);
            }
            break;
        default:
            break;
        }
        return false;
    }

private:
    void placeRing(QWidget* target) {
        if (!keyboard_ || !target || target->isWindow() || !target->parentWidget()) {
            if (ring_) ring_->setWidget(nullptr);
            if (ring_) ring_->hide();
            return;
        }
        if (!ring_) ring_ = new FocusRing(target->parentWidget());
        ring_->setWidget(target);
        ring_->show();
    }

    bool keyboard_ = false;
    QPointer<FocusRing> ring_;
};

} // namespace

void setUpKeyboardAccess() {
    static bool done = false;
    if (done || !qApp) return;
    done = true;
    QAccessible::installFactory(kitAccessibleFactory);
    qApp->installEventFilter(new KeyboardWatcher(qApp));
}

void setAccessibleRole(QWidget* widget, QAccessible::Role role) {
    widget->setProperty(roleProperty, int(role));
    // Qt keeps the first interface made for a widget: one made before the role was given (by
    // an event a screen reader was sent) is dropped, so the next query makes it anew.
    if (!QAccessible::isActive()) return;
    if (QAccessibleInterface* made = QAccessible::queryAccessibleInterface(widget);
        made && made->role() != role)
        QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(made));
}

void setAccessibleSelected(QWidget* widget, bool selected) {
    const QVariant was = widget->property(selectedProperty);
    if (was.isValid() && was.toBool() == selected) return;
    widget->setProperty(selectedProperty, selected);
    QAccessible::State changed;
    changed.selected = true;
    changed.checked = true;
    QAccessibleStateChangeEvent event(widget, changed);
    QAccessible::updateAccessibility(&event);
}

void setAccessibleTexts(QWidget* widget, const QString& name, const QString& description) {
    if (widget->accessibleName() != name) widget->setAccessibleName(name);
    if (widget->accessibleDescription() != description)
        widget->setAccessibleDescription(description);
}

void setAccessibleLabel(QWidget* control, const QString& label) {
    control->setAccessibleName(label);
    auto* buddy = new QLabel(label, control->parentWidget());
    buddy->setTextFormat(Qt::PlainText);
    buddy->setBuddy(control);
    buddy->hide();
}

void setFocusRingRadius(QWidget* widget, double radius) {
    widget->setProperty(radiusProperty, radius);
}

} // namespace vellicor
