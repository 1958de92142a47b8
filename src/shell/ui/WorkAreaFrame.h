#pragma once
// The frame that hosts a window in the main window's work area, and the one
// way every function window and dialog is placed there: a child window,
// centred on the work area, with only the title-bar boxes its kind allows.
#include <QMdiSubWindow>

class QMdiArea;

enum class TitleBoxes {
    MinMaxClose,  // a function window that may be maximised
    MinClose,     // no maximise box
    Close,        // no minimise or maximise box
    None,         // no control box at all (the window has its own close button)
};

class WorkAreaFrame : public QMdiSubWindow {
public:
    // The frame takes w; a window that closes itself takes its frame with it.
    WorkAreaFrame(QWidget *w, TitleBoxes boxes);
    ~WorkAreaFrame() override;

    // The dynamic property of a window that stays in front of the other
    // windows of the work area while it is open (the COM window: the others
    // stay usable, but wait for it). A box (the about box) stays in front of
    // every window, that one too: it is answered first.
    static constexpr const char *kKeepsInFront = "workAreaKeepsInFront";

    // The window waits for another (it was disabled as a whole while that
    // one is open): a click on it brings that one to the front instead.
    bool waiting() const;
    // The windows this one waits for: those of the work area opened after
    // it that take input, in the order they were opened (a window kept in
    // front, or a box, is in front already and waited for by none).
    QList<WorkAreaFrame *> waitedFor() const;

protected:
    bool eventFilter(QObject *o, QEvent *e) override;
    void mousePressEvent(QMouseEvent *e) override;
    void mouseReleaseEvent(QMouseEvent *e) override;
    void mouseDoubleClickEvent(QMouseEvent *e) override;
    void mouseMoveEvent(QMouseEvent *e) override;
    void moveEvent(QMoveEvent *e) override;

private:
    // A window dragged against the work area's edge stops there: the area
    // never scrolls to a window moved out of it.
    void keepInside();
    // The windows that wait for nothing come back in front of this one.
    void bringWaitedToFront();
    void activationChanged(Qt::WindowStates oldState, Qt::WindowStates newState);

    // A window that shows more (a grid after its first sort, a question
    // panel) grows its frame, never past the work area, and stays whole.
    void fitWidget();

    QMetaObject::Connection watch_;
    QMetaObject::Connection stateWatch_;   // ended before the base class's destructor signals
};

// Puts the windows of the work area back in their order, keeping what is
// in order as it is: a waiting window under every window it waits for, the
// windows kept in front over the others, the boxes over those.
void RestackWorkArea(QMdiArea *area);

// The work area a window lies in, or null when it is not in one.
QMdiArea *WorkAreaOf(const QWidget *w);

// Places w in the area as a child window centred on it (never above or left
// of its top-left corner). A window that chose its own size keeps it.
QMdiSubWindow *ShowInWorkArea(QMdiArea *area, QWidget *w, TitleBoxes boxes);

// Shows w in the work area of the window it is opened from; a window opened
// outside a work area (a window alone in a test) shows on its own.
QMdiSubWindow *ShowBeside(const QWidget *opener, QWidget *w, TitleBoxes boxes);
