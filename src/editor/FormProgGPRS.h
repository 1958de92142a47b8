#pragma once
// formProgGPRS: the window of the parameter programming function. It owns
// the command buttons, the seven-tab strip and the inline question panel;
// the exchanges themselves run in the params library.
#include <QPointer>
#include <QWidget>
#include <array>
#include <functional>
#include <utility>
#include <vector>

#include "archive/ParamArchiving.h"
#include "archive/ui/FormDBMSH.h"
#include "editor/rules/EventGate.h"
#include "params/ExchangeVars.h"

class QCheckBox;
class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QTimer;
class ColorTabWidget;
class EditorPage;
class GeneralPage;
class GsmPage;
class qxButtons_H;
class Pump;
struct AppState;

class FormProgGPRS : public QWidget, public ExchangeUi, public archive::ArchivePanelUi, public ArchiveCaller {
    Q_OBJECT
public:
    // pump may be null (tests drive the steps themselves).
    FormProgGPRS(AppState &st, Pump *pump, QWidget *parent = nullptr);
    ~FormProgGPRS() override;

    // Click handler of cmdREAD (the put-off read comes due through its own
    // rule, params/PutOffRead.h).
    void cmdread_Click();
    void cmdPROG_Click();
    void cmdBOOT_Click();
    void qxButtons_close_Click();
    // Opens the calendar window (formFASCE) unless it is open.
    void cmdFASCE_Click();

    // Judges the entry field being left, on whichever page: false when its
    // value is refused. The tab strip and every command button ask first.
    bool commitFields();

    // The tab strip: tab k (1..7) shows page k-1.
    void selectTab(int k);
    int currentTabIndex() const { return currentTab_; }

    // ExchangeUi
    void commandsChanged() override;
    void AggiornaGsm() override;
    void AggiornaGsmThen(const std::function<void()> &after) override;
    void AbilitaCartelle() override;
    void clearGsmChoice() override;
    void markReadColours() override;
    void identityBoxesChanged() override;
    void timerOndaChanged(bool enabled) override;
    int currentTab() const override { return currentTab_; }
    void askArchiveSave() override;
    void closePanel() override;
    void saveProgrammedSet() override;
    void programmedOk() override;
    QString readWaitsFor() const override;
    bool CheckQuery() override;
    bool CheckIpLan() override;
    void SalvaIndirizzi() override;

    // ArchivePanelUi: the question panel as the archive logic drives it.
    void showWarnPanel(const archive::WarnPanel &p) override;
    void hideWarnPanel() override;
    void openArchiveWindow() override;
    void codeBoxForeign(bool foreign) override;

    // The archive button: the archive window on tabParam, this window
    // disabled until it closes.
    void qxRdWrFile_Click();
    FormDBMSH *archiveWindow() const { return archiveWindow_; }
    // What the archive window's "Data Base" asks for the file (tests answer
    // it; by default the file dialog).
    void setArchiveFileChooser(FormDBMSH::FileChooser c) { archiveChooser_ = std::move(c); }
    // ArchiveCaller: a stored set picked in the archive window.
    void WaitReadDataBase(int16_t result) override;
    void archiveWindowClosed() override;

    // The fillers of the pages, each under the filler rule (a filler that
    // finds NoEventi set returns at once). Tab k (1..7).
    void MostraPagina(int k);
    void MostraGenerali() override { MostraPagina(1); }
    void MostraGsm() { MostraPagina(2); }
    GeneralPage *generalPage() const;
    GsmPage *gsmPage() const;

    // Inline question panel (frameWARN): shown only while WarnQuestion is 0.
    // captions: one per answer button, empty = hidden.
    bool askQuestion(int question, const QString &text, const std::array<QString, 3> &captions);
    void cmdResponse_Click(int index);
    // The panel's rule for command `c`: false, with its words on the status
    // line, when the command must wait for an answer.
    bool askPanel(archive::PanelCommand c);

    // Controls, by the names the code uses.
    qxButtons_H *cmdREAD = nullptr;
    qxButtons_H *cmdPROG = nullptr;
    qxButtons_H *qxRdWrFile = nullptr;
    qxButtons_H *qxButtons_close = nullptr;
    qxButtons_H *cmdBOOT = nullptr;
    ColorTabWidget *tbsPROG = nullptr;
    std::array<QFrame *, 7> framePara{};
    // The page class of each tab, inside its framePara frame (null: none yet).
    std::array<EditorPage *, 7> pages{};
    QFrame *frameWARN = nullptr;
    QLabel *labelWarn = nullptr;
    std::array<qxButtons_H *, 3> cmdResponse{};
    QFrame *frameGarbage = nullptr;
    // The code and Ident boxes of tab 1, kept in step with ExchangeVars.
    QLineEdit *tbMyCode = nullptr;
    QLineEdit *tbOmissis = nullptr;
    // frameGarbage: the handshake's code and Ident, the renewal list, the
    // calendar decode result.
    QLineEdit *txtCodeLista = nullptr;
    QLineEdit *txtIDLista = nullptr;
    QComboBox *comboIP = nullptr;
    QLabel *labelCALEND = nullptr;
    // FrameProduzione: hidden at load, never shown.
    QFrame *FrameProduzione = nullptr;
    QCheckBox *chkMISURE = nullptr;
    QCheckBox *chkEnabModem = nullptr;  // chkEnabModem(0)
    QLabel *Label10 = nullptr;
    // The count of entries the change check marked, after "( N ° target programmati:".
    QLabel *labelNTarget = nullptr;
    QTimer *TimerOnda = nullptr;

    // formProgGPRS.NoEventi: set while a filler writes the controls.
    bool NoEventi() const { return gate_.NoEventi(); }
    editor::EventGate &eventGate() { return gate_; }

    static constexpr quint32 kSelectedTab = 8421616;
    static constexpr quint32 kNormalTab = 16777184;

signals:
    void unloaded();

protected:
    void closeEvent(QCloseEvent *e) override;
    bool eventFilter(QObject *o, QEvent *e) override;

private:
    void buildControls();
    void loadStep();
    void unloadStep();
    void ColoraCartelle();
    void tbsPROG_Click();
    void IniListe();
    void fitTabs();
    void showPage(int k);
    // A read, a programming run or a restart under way, until its outcome,
    // closing line and archive copy are done: the engine's UnderWay().
    bool runUnderWay() const;
    // The pages take no edit while a run is under way.
    void holdPagesDuringRun();
    // A field of a page holds an edit that has not reached ParamSet yet.
    bool editUnderWay() const;

    AppState &st_;
    // What is to run once the pages show the set (the as-read copy of a
    // read whose refresh had to wait).
    std::vector<std::function<void()>> afterRefresh_;
    Pump *pump_;
    editor::EventGate gate_;
    int currentTab_ = 1;
    int previousTab_ = 1;
    quint32 normalTabColor_ = kNormalTab;
    bool unloaded_ = false;
    bool pagesHeld_ = false;
    QPointer<QWidget> fasce_;  // the calendar window while open
    QPointer<QWidget> focusBeforePanel_;  // where the focus goes back once the panel is answered
    QPointer<FormDBMSH> archiveWindow_;
    FormDBMSH::FileChooser archiveChooser_;
};
