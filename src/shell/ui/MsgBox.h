#pragma once
#include <QMessageBox>
#include <QTimer>
#include <functional>

// Message boxes titled " Attenzione". A self-closing box owns its own
// single-shot timer: when it fires it chooses that box's default button, so
// a timer can never answer a different box, and it dies with its box.
// A box opens centred on the window it belongs to. A box that a window
// manager minimises comes back at once, with the window
// it belongs to: a modal box out of sight would leave the program blocked.
// Moves a box that is about to show centred on the widget it belongs to,
// when that is a window inside the main window (the COM window).
void centreOnOwner(QWidget &box);

// A box that opens centred on the widget it belongs to.
class PlacedBox : public QMessageBox {
    Q_OBJECT
public:
    using QMessageBox::QMessageBox;

protected:
    void showEvent(QShowEvent *e) override;
};

class SelfClosingBox : public PlacedBox {
    Q_OBJECT
public:
    SelfClosingBox(QWidget *parent, const QString &title, const QString &text, Icon icon, int delayMs,
                   StandardButtons buttons = Ok, StandardButton defaultButton = Ok);

    int delayMs() const { return delay_; }
    bool expired() const { return expired_; }
    // The timer that answers the box (tests read its interval and fire it
    // instead of waiting).
    QTimer &closeTimer() { return timer_; }
    void done(int r) override;

protected:
    void showEvent(QShowEvent *e) override;

private:
    void expire();
    QTimer timer_;
    int delay_;
    bool expired_ = false;
};

namespace MsgBox {

constexpr int RefusalDelayMs = 4000;  // value refusals
constexpr int HelpDelayMs = 15000;    // help texts, questions, load failure

QString title();  // " Attenzione"

// Modal box that answers itself with its default button after delayMs.
QMessageBox::StandardButton temporary(QWidget *parent, const QString &text, QMessageBox::Icon icon,
                                      int delayMs,
                                      QMessageBox::StandardButtons buttons = QMessageBox::Ok,
                                      QMessageBox::StandardButton defaultButton = QMessageBox::Ok);

// Modal box that stays until answered.
QMessageBox::StandardButton plain(QWidget *parent, const QString &text,
                                  QMessageBox::Icon icon = QMessageBox::NoIcon,
                                  QMessageBox::StandardButtons buttons = QMessageBox::Ok,
                                  QMessageBox::StandardButton defaultButton = QMessageBox::Ok,
                                  const QString &title = QString());

// A box that stays until answered, for a child window of the work area (no
// window manager frame, so no maximise box): the caller places it; it
// deletes itself when answered. Null under test, as if answered at once.
QMessageBox *child(const QString &text, QMessageBox::Icon icon, const QString &title = QString());

// Tests: every self-closing box uses this delay instead (-1 = off), and boxes
// that stay until answered are answered at once with their default button.
void setDelayOverrideForTests(int ms);
int delayOverrideForTests();

// Tests: told of every box just before it is shown (title, text, icon, delay;
// delay -1 for a box that stays until answered). Null to stop.
struct Shown {
    QString title;
    QString text;
    QMessageBox::Icon icon;
    int delayMs;
};
void setObserverForTests(std::function<void(const Shown &)> observer);

} // namespace MsgBox
