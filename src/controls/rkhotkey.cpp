/*
 * A hot-key picker: a line edit captures a key combination instead of text, shows it in readable
 * form and can register it as a system-wide hot key. eventFilter turns the box's key events into
 * virtual-key codes and a 1/2/4 Shift mask for txtHotKey_KeyDown and txtHotKey_KeyUp. These build
 * m_keyCode and the GlobalHotKey modifier mask m_modKeyCode. Once the control runs, ReadProperties
 * creates a hidden window holding the GlobalHotKey registration, attaches the ModSubClass
 * procedures and loads the stored combination. A press then arrives as WM_HOTKEY and comes back as
 * HotKeyPressed.
 */
#include "rkhotkey.h"

#include "controlslogging.h"
#include "csubclass.h"
#include "dialogservice.h"
#include "globalhotkey.h"
#include "modini.h"
#include "modsubclass.h"
#include "nativekeys.h"
#include "virtualkeys.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QSettings>

#include <optional>

namespace {

constexpr char kSection[] = "RKHotKey";
// Largest values storedCode accepts for the key code and for the modifier mask; anything larger is
// treated like damaged input.
constexpr std::uint32_t kMaxKeyCode = 254;
constexpr std::uint32_t kMaxModifiers = 15;

// Virtual-key codes the capture treats apart.
constexpr short VK_SHIFT = 0x10;
constexpr short VK_CONTROL = 0x11;
constexpr short VK_MENU = 0x12; // Alt
constexpr short VK_LWIN = 0x5B;
constexpr short VK_APPS = 0x5D;

// The Shift argument of the key events: 1 Shift, 2 Ctrl, 4 Alt.
constexpr short kShiftMask = 1, kCtrlMask = 2, kAltMask = 4;

// Builds the 1/2/4 argument from the event's modifiers, then corrects it for the key itself. For
// example, pressing Ctrl (0x11) with no Control modifier reported gives own 2 and a result of 2.
// Releasing Shift while Shift is still reported gives 1 & ~1 = 0.
short shiftState(const QKeyEvent *event, short keyCode, bool down)
{
    const Qt::KeyboardModifiers m = event->modifiers();
    short shift =
        short((m & Qt::ShiftModifier ? kShiftMask : 0) | (m & Qt::ControlModifier ? kCtrlMask : 0) |
              (m & Qt::AltModifier ? kAltMask : 0));
    // A modifier key counts as held from its own press on, and no longer
    // once released, whatever the window system reported before the event.
    const short own = keyCode == VK_SHIFT     ? kShiftMask
                      : keyCode == VK_CONTROL ? kCtrlMask
                      : keyCode == VK_MENU    ? kAltMask
                                              : 0;
    return down ? short(shift | own) : short(shift & ~own);
}

// The virtual-key code of a key event.
short keyCodeOf(const QKeyEvent *event)
{
    return short(NativeKeys::virtualKey(event));
}

// MouseDown and MouseUp pass only the button that changed, MouseMove passes all held buttons; left
// and middle held together give 1 | 4 = 5.
short buttonCode(Qt::MouseButtons buttons)
{
    return short((buttons & Qt::LeftButton ? 1 : 0) | (buttons & Qt::RightButton ? 2 : 0) |
                 (buttons & Qt::MiddleButton ? 4 : 0));
}

// Same bits as shiftState, with no correction, because no key changes here.
short mouseShift(const QMouseEvent *event)
{
    const Qt::KeyboardModifiers m = event->modifiers();
    return short((m & Qt::ShiftModifier ? kShiftMask : 0) |
                 (m & Qt::ControlModifier ? kCtrlMask : 0) | (m & Qt::AltModifier ? kAltMask : 0));
}

// A stored code: ASCII digits only (blanks around them aside), at most max.
std::optional<std::uint32_t> storedCode(const QString &text, std::uint32_t max)
{
    const QString digits = text.trimmed();
    // Ten digits still fit in a qulonglong, so the range check below cannot be fooled by overflow.
    // For example, " 65 " gives 65, while "-1", "0x41" or a key code of "300" give nullopt.
    if (digits.isEmpty() || digits.size() > 10)
        return std::nullopt;
    for (const QChar c : digits) {
        if (c < u'0' || c > u'9')
            return std::nullopt;
    }
    const qulonglong value = digits.toULongLong();
    if (value > max)
        return std::nullopt;
    return std::uint32_t(value);
}

} // namespace

RKHotKey::RKHotKey(QWidget *parent) : QWidget(parent)
{
    txtHotKey = new QLineEdit(this);
    txtHotKey->setObjectName(QStringLiteral("txtHotKey"));
    txtHotKey->setText(QStringLiteral("无"));
    // Keys are captured, never typed: no input method, no drops.
    txtHotKey->setAttribute(Qt::WA_InputMethodEnabled, false);
    txtHotKey->setAcceptDrops(false);
    // eventFilter sees the box's events before the line edit does, so keys can be captured instead
    // of typed.
    txtHotKey->installEventFilter(this);
    // Focus given to the control goes on to the box, where keys are captured.
    setFocusProxy(txtHotKey);
    setFocusPolicy(Qt::StrongFocus);
}

RKHotKey::~RKHotKey()
{
    // The hidden window exists only after the control has run, so detaching happens only then.
    if (m_hotKeyWindow) {
        ModSubClass::DetachHotKeyWindow(m_hotKeyWindow);
        ModSubClass::DetachTextBox(txtHotKey);
        delete m_hotKeyWindow; // the registration goes with it
    }
}

void RKHotKey::ReadProperties(const Properties &p, bool running)
{
    if (p.BackColor.isValid())
        setBackColor(p.BackColor);
    if (p.ForeColor.isValid())
        setForeColor(p.ForeColor);
    setEnabled(p.Enabled);
    if (p.hasFont)
        setFont(p.Font);
    setBorderStyle(p.BorderStyle);
    setAppearance(p.Appearance);
    setToolTipText(p.ToolTipText);
    setINIFileName(p.INIFileName);
    setSettingLocation(p.SettingLocation);
    setRegKeyName(p.RegKeyName);
    // The storage setters above still take effect on the call that starts the control, because
    // m_running is set only after them. Later calls only refresh appearance.
    if (!running || m_running)
        return;

    m_running = true;
    // Has no parent, so it never appears in the form; the destructor deletes it along with the
    // GlobalHotKey it owns.
    m_hotKeyWindow = new QWidget(nullptr);
    m_hotKeyWindow->setObjectName(QStringLiteral("RKHotKeyWindow"));
    m_registration = new GlobalHotKey(m_hotKeyWindow);
    // A grabbed press is sent as WM_HOTKEY to the subclassed window, with modifiers and key packed
    // into lParam. HotKeyProc then finds this control through "Object" and raises HotKeyPressed.
    connect(m_registration, &GlobalHotKey::pressed, m_hotKeyWindow, [this] {
        CSubclass::SendMessage(m_hotKeyWindow, Wm::WM_HOTKEY, 1,
                               Wm::makeLParam(int(m_modKeyCode), int(m_keyCode)));
    });
    ModSubClass::AttachHotKeyWindow(m_hotKeyWindow, this);
    ModSubClass::AttachTextBox(txtHotKey);
    // Runs once the storage properties are fixed, since the setters refuse changes after m_running
    // is set.
    loadStoredValues();
}

void RKHotKey::loadStoredValues()
{
    const QString name = objectName();
    QString text, keyCode, modKeyCode;
    // Any nonzero SettingLocation reads from QSettings under RegKeyName; zero reads the INI file,
    // which is first made ModIni's current file.
    if (m_settingLocation != 0) {
        QSettings store(QSettings::UserScope, QStringLiteral("Aurilo"), m_regKeyName);
        store.beginGroup(QLatin1String(kSection));
        text = store.value(name + QStringLiteral("Text"), QStringLiteral("无")).toString();
        keyCode = store.value(name + QStringLiteral("KeyCode"), QStringLiteral("0")).toString();
        modKeyCode =
            store.value(name + QStringLiteral("ModKeyCode"), QStringLiteral("0")).toString();
    } else {
        ModIni::SetIniFileName(m_iniFileName);
        const QString section = QLatin1String(kSection);
        text = ModIni::ReadIniValue(section, name + QStringLiteral("Text"), QStringLiteral("无"));
        keyCode =
            ModIni::ReadIniValue(section, name + QStringLiteral("KeyCode"), QStringLiteral("0"));
        modKeyCode =
            ModIni::ReadIniValue(section, name + QStringLiteral("ModKeyCode"), QStringLiteral("0"));
    }
    const std::optional<std::uint32_t> key = storedCode(keyCode, kMaxKeyCode);
    const std::optional<std::uint32_t> modifiers = storedCode(modKeyCode, kMaxModifiers);
    if (!key || !modifiers) {
        // A file edited by hand or damaged: no key rather than a wrong one.
        qCWarning(lcControls) << "RKHotKey:" << name << "has no valid stored key:" << keyCode
                              << modKeyCode;
        clearCombination();
        return;
    }
    // The stored text is shown as is; only the two codes are checked.
    showText(text);
    m_keyCode = *key;
    m_modKeyCode = *modifiers;
}

void RKHotKey::RaiseEvents()
{
    emit HotKeyPressed();
}

QColor RKHotKey::BackColor() const
{
    return txtHotKey->palette().color(QPalette::Base);
}

void RKHotKey::setBackColor(const QColor &color)
{
    QPalette palette = txtHotKey->palette();
    palette.setColor(QPalette::Base, color);
    txtHotKey->setPalette(palette);
}

QColor RKHotKey::ForeColor() const
{
    return txtHotKey->palette().color(QPalette::Text);
}

void RKHotKey::setForeColor(const QColor &color)
{
    QPalette palette = txtHotKey->palette();
    palette.setColor(QPalette::Text, color);
    txtHotKey->setPalette(palette);
}

void RKHotKey::setBorderStyle(int style)
{
    m_borderStyle = style;
    txtHotKey->setFrame(style != 0);
}

QString RKHotKey::Text() const
{
    return txtHotKey->text();
}

QString RKHotKey::ToolTipText() const
{
    return txtHotKey->toolTip();
}

void RKHotKey::setToolTipText(const QString &text)
{
    txtHotKey->setToolTip(text);
}

void RKHotKey::setHotKeyEnabled(bool enabled)
{
    // Asking for the current state does nothing, so disabling twice never ungrabs twice.
    if (enabled == m_hotKeyEnabled)
        return;
    if (!enabled) {
        if (m_registration)
            m_registration->ungrab();
        m_hotKeyEnabled = false;
        return;
    }
    const QString title = QStringLiteral("错误");
    // A key code of 0 means no main key: none was chosen, or only modifiers were pressed.
    if (m_keyCode == 0) {
        Dialogs::show(QStringLiteral("未设置热键"), Dialogs::Buttons::Ok, Dialogs::Icon::Stop,
                      window(), title);
        return;
    }
    if (m_registration && m_registration->grab(m_keyCode, m_modKeyCode)) {
        m_hotKeyEnabled = true;
        return;
    }
    // After a failed grab the combination is cleared, m_hotKeyEnabled stays false and the user has
    // to pick another key.
    Dialogs::show(QStringLiteral("热键冲突，请换一个热键。"), Dialogs::Buttons::Ok,
                  Dialogs::Icon::Stop, window(), title);
    clearCombination();
}

void RKHotKey::SaveSettings()
{
    const QString name = objectName();
    const QString text = txtHotKey->text();
    // Saved as decimal strings, under the same names loadStoredValues reads, so storedCode accepts
    // them back.
    const QString keyCode = QString::number(m_keyCode);
    const QString modKeyCode = QString::number(m_modKeyCode);
    if (m_settingLocation != 0) {
        QSettings store(QSettings::UserScope, QStringLiteral("Aurilo"), m_regKeyName);
        store.beginGroup(QLatin1String(kSection));
        store.setValue(name + QStringLiteral("Text"), text);
        store.setValue(name + QStringLiteral("KeyCode"), keyCode);
        store.setValue(name + QStringLiteral("ModKeyCode"), modKeyCode);
        return;
    }
    const QString section = QLatin1String(kSection);
    // Because of ||, writing stops at the first failure; only this INI path reports a failure.
    if (!ModIni::WriteIniValue(section, name + QStringLiteral("Text"), text) ||
        !ModIni::WriteIniValue(section, name + QStringLiteral("KeyCode"), keyCode) ||
        !ModIni::WriteIniValue(section, name + QStringLiteral("ModKeyCode"), modKeyCode))
        qCWarning(lcControls) << "RKHotKey: cannot write" << ModIni::IniFileName();
}

int RKHotKey::refuseAtRunTime(const char *property) const
{
    qCWarning(lcControls, "RKHotKey.%s: error %d, can only be set before the control runs",
              property, kSetNotPermittedAtRunTime);
    return kSetNotPermittedAtRunTime;
}

int RKHotKey::setINIFileName(const QString &fileName)
{
    if (m_running)
        return refuseAtRunTime("INIFileName");
    m_iniFileName = fileName;
    // loadStoredValues sets the same name again just before it reads.
    ModIni::SetIniFileName(fileName);
    return 0;
}

int RKHotKey::setSettingLocation(int location)
{
    if (m_running)
        return refuseAtRunTime("SettingLocation");
    m_settingLocation = location;
    return 0;
}

int RKHotKey::setRegKeyName(const QString &name)
{
    if (m_running)
        return refuseAtRunTime("RegKeyName");
    m_regKeyName = name;
    return 0;
}

void RKHotKey::showText(const QString &text)
{
    txtHotKey->setText(text);
    // Putting the cursor at the end keeps the end of a long combination in view.
    txtHotKey->setCursorPosition(int(text.size()));
}

void RKHotKey::clearCombination()
{
    showText(QStringLiteral("无"));
    m_keyCode = 0;
    m_modKeyCode = 0;
}

void RKHotKey::txtHotKey_KeyDown(short KeyCode, short Shift)
{
    // The context-menu key is ignored: no KeyDown event and no change to the combination.
    if (KeyCode == VK_APPS)
        return;
    emit KeyDown(KeyCode, Shift);
    // Shift has no Win bit, so the left Windows key is tracked here until it is released or the
    // box loses focus.
    if (KeyCode == VK_LWIN)
        m_winHeld = true;

    // Modifiers are listed Win, Ctrl, Alt, Shift and their GlobalHotKey flags are added up. For
    // example, Ctrl+Shift+F5 gives "Ctrl + Shift + " followed by the key's name, with mask Control
    // + Shift.
    QString text = m_winHeld ? QStringLiteral("Win + ") : QString();
    std::uint32_t mask = m_winHeld ? std::uint32_t(GlobalHotKey::Win) : 0;
    if (Shift & kCtrlMask) {
        text += QStringLiteral("Ctrl + ");
        mask += GlobalHotKey::Control;
    }
    if (Shift & kAltMask) {
        text += QStringLiteral("Alt + ");
        mask += GlobalHotKey::Alt;
    }
    if (Shift & kShiftMask) {
        text += QStringLiteral("Shift + ");
        mask += GlobalHotKey::Shift;
    }
    m_modKeyCode = mask;

    // A modifier pressed alone leaves m_keyCode at 0, which txtHotKey_KeyUp treats as an
    // unfinished combination.
    if (KeyCode == VK_LWIN || KeyCode == VK_SHIFT || KeyCode == VK_CONTROL || KeyCode == VK_MENU) {
        m_keyCode = 0;
    } else {
        // Going through uint16_t keeps a negative short from sign-extending before the name
        // lookup.
        text += VirtualKeys::name(std::uint32_t(std::uint16_t(KeyCode)));
        m_keyCode = std::uint16_t(KeyCode);
    }
    // The old combination is let go while the user picks a new one.
    if (m_hotKeyEnabled)
        setHotKeyEnabled(false);
    showText(text);
}

void RKHotKey::txtHotKey_KeyUp(short KeyCode, short Shift)
{
    if (KeyCode == VK_LWIN)
        m_winHeld = false;
    // Releasing any key while no main key has been chosen resets the text and modifiers; pressing
    // and letting go of Ctrl alone ends with the no-key text.
    if (m_keyCode == 0) {
        txtHotKey->setText(QStringLiteral("无"));
        m_modKeyCode = 0;
    }
    txtHotKey->setCursorPosition(int(txtHotKey->text().size()));
    emit KeyUp(KeyCode, Shift);
}

bool RKHotKey::eventFilter(QObject *watched, QEvent *event)
{
    // Only the box's events are handled here; events for any other watched object go to the base
    // filter.
    if (watched != txtHotKey)
        return QWidget::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::ShortcutOverride:
    case QEvent::KeyPress:
    case QEvent::KeyRelease: {
        auto *key = static_cast<QKeyEvent *>(event);
        // Tab and Shift+Tab still move the focus on, so a keyboard user can
        // leave the box.
        const bool focusKey = (key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab) &&
                              !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier));
        if (focusKey)
            return false;
        // Accepting ShortcutOverride makes Qt deliver the combination to the box as a KeyPress,
        // instead of letting a window shortcut fire.
        if (event->type() == QEvent::ShortcutOverride) {
            event->accept(); // the box takes every other key, shortcuts included
            return true;
        }
        const short code = keyCodeOf(key);
        const bool down = event->type() == QEvent::KeyPress;
        if (down)
            txtHotKey_KeyDown(code, shiftState(key, code, true));
        else if (!key->isAutoRepeat())
            txtHotKey_KeyUp(code, shiftState(key, code, false));
        return true; // typed characters never reach the box
    }
    case QEvent::MouseButtonPress: {
        auto *mouse = static_cast<QMouseEvent *>(event);
        emit MouseDown(buttonCode(mouse->button()), mouseShift(mouse), float(mouse->position().x()),
                       float(mouse->position().y()));
        // True for the middle button keeps the line edit from acting on it; other buttons go on to
        // the box.
        return mouse->button() == Qt::MiddleButton;
    }
    case QEvent::MouseMove: {
        auto *mouse = static_cast<QMouseEvent *>(event);
        emit MouseMove(buttonCode(mouse->buttons()), mouseShift(mouse),
                       float(mouse->position().x()), float(mouse->position().y()));
        break;
    }
    case QEvent::MouseButtonRelease: {
        auto *mouse = static_cast<QMouseEvent *>(event);
        emit MouseUp(buttonCode(mouse->button()), mouseShift(mouse), float(mouse->position().x()),
                     float(mouse->position().y()));
        // Click follows only a release inside the box, measured in the box's own coordinates.
        if (txtHotKey->rect().contains(mouse->position().toPoint()))
            emit Click();
        // The middle button would paste the X selection into the box.
        return mouse->button() == Qt::MiddleButton;
    }
    case QEvent::MouseButtonDblClick:
        emit DblClick();
        break;
    case QEvent::FocusOut:
        // A Windows key let go elsewhere is not held any more.
        m_winHeld = false;
        break;
    case QEvent::Drop:
    // Drops are swallowed here as well as refused through setAcceptDrops, so no text can be
    // dragged into the box.
    case QEvent::DragEnter:
        return true;
    default:
        break;
    }
    return false;
}

void RKHotKey::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // The box always covers the whole control.
    txtHotKey->setGeometry(rect());
}
