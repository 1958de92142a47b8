// The controls of formFASCE: the page buttons over the three pages (bands,
// vacations, holidays), placed on top of each other, and their wiring.
#include "editor/FormFASCE.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QRadioButton>
#include <QTimeEdit>
#include <QVBoxLayout>

#include "controls/QxButton.h"
#include "editor/pages/PageWidgets.h"

using namespace editor::pages;

namespace {

// Sunday comes first. The position here is the day number that the picker index (i / 4) and the
// bands in ParamSet use, so a new order would put stored bands under other days. The text goes
// through fromUtf8 because of its accents.
const char *const kDays[7] = {"Domenica", "Lunedì", "Martedì", "Mercoledì", "Giovedì", "Venerdì", "Sabato"};
const char *const kBands[4] = {"1° periodo di inserimento", "2° periodo di  inserimento",
                               "3° periodo di  inserimento", "4° periodo di  inserimento"};

QTimeEdit *TimePicker(const QString &name, QWidget *parent)
{
    auto *t = Named<QTimeEdit>(parent, name);
    t->setDisplayFormat(QStringLiteral("HH:mm"));
    return t;
}

// The format is a parameter because the holiday pickers show a blank before the day and the
// vacation pickers do not. The range below has to contain the year SetDate in FormFASCE.cpp builds
// its dates with (2000); a date outside it could not be shown as it is.
QDateEdit *DatePicker(const QString &name, const QString &format, QWidget *parent)
{
    auto *d = Named<QDateEdit>(parent, name);
    d->setDisplayFormat(format);
    // Day and month only; the year stays a leap one.
    d->setDateRange(QDate(2000, 1, 1), QDate(2000, 12, 31));
    // This date stays on display for a period or holiday that has no date to show, because the
    // filling code leaves such a picker alone.
    d->setDate(QDate(2000, 1, 1));
    return d;
}

QFrame *Page(const QString &name, QWidget *parent)
{
    auto *f = Named<QFrame>(parent, name);
    f->setFrameShape(QFrame::NoFrame);
    return f;
}

}  // namespace

// Runs once, from the constructor, before the event filters are installed and loadStep fills the
// pages, since both use the pointers set here. Each lambda captures the control's index in its
// array, and the handler gets that same number. The boxes and options are connected through
// clicked, which setChecked does not emit, so filling a page does not run their handlers.
void FormFASCE::buildControls()
{
    auto *root = new QVBoxLayout(this);

    auto *top = new QHBoxLayout;
    const char *const captions[6] = {"1", "2", "3", "4", "Ferie", "Festivi"};
    // n doubles as the page number: 0 to 3 are the plants, 4 the vacations and 5 the holidays.
    // cmdImp_Click branches on it, so the captions must keep this order.
    for (int n = 0; n < 6; ++n) {
        cmdImp[size_t(n)] = CommandButton(QString::fromUtf8(captions[n]), this, Indexed("cmdImp", n));
        top->addWidget(cmdImp[size_t(n)]);
        connect(cmdImp[size_t(n)], &qxButtons_H::Click, this, [this, n] { cmdImp_Click(n); });
    }
    top->addStretch(1);
    qxButtons_close = CommandButton(QStringLiteral("Chiudi"), this, QStringLiteral("qxButtons_close"));
    top->addWidget(qxButtons_close);
    connect(qxButtons_close, &qxButtons_H::Click, this, &FormFASCE::qxButtons_close_Click);
    root->addLayout(top);

    auto *container = new QWidget(this);
    auto *stack = new QGridLayout(container);
    stack->setContentsMargins(0, 0, 0, 0);
    frameOrari = Page(QStringLiteral("frameOrari"), container);
    frameFerie = Page(QStringLiteral("frameFerie"), container);
    frameFestivi = Page(QStringLiteral("frameFestivi"), container);
    // All three pages share cell (0, 0). Nothing is hidden here; showOnly leaves one of them
    // visible when the window is filled.
    for (QFrame *f : {frameOrari, frameFerie, frameFestivi})
        stack->addWidget(f, 0, 0);
    root->addWidget(container, 1);

    // Bands: seven day columns, four band rows, a from and a to picker each.
    {
        auto *v = new QVBoxLayout(frameOrari);
        // Created empty: fillAtLoad and cmdImp_Click write the plant's number into it.
        labelImpianto = label(QStringLiteral("labelImpianto"), QString(), frameOrari);
        QFont f = labelImpianto->font();
        f.setBold(true);
        labelImpianto->setFont(f);
        v->addWidget(labelImpianto);
        v->addWidget(label(QStringLiteral("labelNota"),
                           QStringLiteral("(Fino a 4 periodi giornalieri di inserimento per ogni giorno della settimana)"),
                           frameOrari));
        auto *grid = new QGridLayout;
        for (int d = 0; d < 7; ++d)
            grid->addWidget(label(Indexed("labelGiorno", d), QString::fromUtf8(kDays[d]), frameOrari), 0, d + 1,
                            Qt::AlignHCenter);
        for (int b = 0; b < 4; ++b)
            grid->addWidget(label(Indexed("labelPeriodo", b), QString::fromUtf8(kBands[b]), frameOrari), b + 1, 0);
        // The index counts bands within days: i = day * 4 + band. For i = 9 the day is 9 / 4 = 2
        // (Martedì) and the band 9 % 4 = 1 (the second), so the cell goes to row 2, column 3; row
        // 0 and column 0 hold the captions. ShowBands splits i the same way.
        for (int i = 0; i < 28; ++i) {
            auto *cell = new QVBoxLayout;
            DTPickDa[size_t(i)] = TimePicker(Indexed("DTPickDa", i), frameOrari);
            DTPickA[size_t(i)] = TimePicker(Indexed("DTPickA", i), frameOrari);
            cell->addWidget(DTPickDa[size_t(i)]);
            cell->addWidget(DTPickA[size_t(i)]);
            grid->addLayout(cell, i % 4 + 1, i / 4 + 1);
            // editingFinished comes when the picker loses the focus or Enter is pressed, not on
            // each step and not on setTime, so filling the grid stores nothing and a half-typed
            // time is not stored.
            connect(DTPickDa[size_t(i)], &QTimeEdit::editingFinished, this, [this, i] { DTPickDa_Validate(i); });
            connect(DTPickA[size_t(i)], &QTimeEdit::editingFinished, this, [this, i] { DTPickA_Validate(i); });
        }
        v->addLayout(grid);
        chkID3TOT = check(QStringLiteral("chkID3TOT"), QStringLiteral("Abilita CONTROLLO TOTALE"), frameOrari);
        connect(chkID3TOT, &QCheckBox::clicked, this, [this] { chkID3TOT_Click(); });
        v->addWidget(chkID3TOT);
        v->addStretch(1);
    }

    // Vacations: two periods per plant, then the repeat boxes.
    {
        auto *v = new QVBoxLayout(frameFerie);
        auto *grid = new QGridLayout;
        // k = plant * 2 + period. For k = 5 the title is plant 5 / 2 + 1 = 3, period 5 % 2 + 1 =
        // 2, and the box stands in row 2, column 1: a row per plant, a column per period.
        for (int k = 0; k < 8; ++k) {
            const QString title = QStringLiteral("Impianto %1:  %2° periodo").arg(k / 2 + 1).arg(k % 2 + 1);
            auto *box = Named<QGroupBox>(frameFerie, Indexed("framFerie", k), title);
            framFerie[size_t(k)] = box;
            auto *h = new QHBoxLayout(box);
            // Box k holds options 2k (not valid) and 2k + 1 (valid), so k = 5 has 10 and 11. The
            // odd one must stay the valid one: opbVAL_Click and StoreVacations rely on it. The
            // pair has the box as its parent, so choosing one clears only its partner and not the
            // options of other periods.
            for (int j = 2 * k; j <= 2 * k + 1; ++j) {
                opbVAL[size_t(j)] = option(Indexed("opbVAL", j),
                                           j % 2 ? QStringLiteral("Valido") : QStringLiteral("Non valido"), box);
                h->addWidget(opbVAL[size_t(j)]);
                connect(opbVAL[size_t(j)], &QRadioButton::clicked, this, [this, j] { opbVAL_Click(j); });
            }
            DTPickGda[size_t(k)] = DatePicker(Indexed("DTPickGda", k), QStringLiteral("dd/MM"), box);
            DTPickGa[size_t(k)] = DatePicker(Indexed("DTPickGa", k), QStringLiteral("dd/MM"), box);
            h->addWidget(DTPickGda[size_t(k)]);
            h->addWidget(DTPickGa[size_t(k)]);
            connect(DTPickGda[size_t(k)], &QDateEdit::editingFinished, this, [this, k] { DTPickGda_Validate(k); });
            connect(DTPickGa[size_t(k)], &QDateEdit::editingFinished, this, [this, k] { DTPickGa_Validate(k); });
            grid->addWidget(box, k / 2, k % 2);
        }
        v->addLayout(grid);
        auto *rep = new QHBoxLayout;
        labelRipeti = label(QStringLiteral("labelRipeti"),
                            QStringLiteral("Impianti con ripetizione delle ferie anche per l'anno successivo"), frameFerie);
        rep->addWidget(labelRipeti);
        for (int p = 0; p < 4; ++p) {
            chkRipeti[size_t(p)] = check(Indexed("chkRipeti", p), QString::number(p + 1), frameFerie);
            rep->addWidget(chkRipeti[size_t(p)]);
            connect(chkRipeti[size_t(p)], &QCheckBox::clicked, this, [this, p] { chkRipeti_Click(p); });
        }
        rep->addStretch(1);
        v->addLayout(rep);
        v->addStretch(1);
    }

    // Holidays: ten dates, each with a box per plant; the options for all plants.
    {
        auto *v = new QVBoxLayout(frameFestivi);
        LabelFest = label(QStringLiteral("LabelFest(0)"),
                          QStringLiteral("Selezionare giorno e mese per ogni festività generale ed assegnare i giorni a "
                                         "ciascun impianto.  Nelle giornate di festività l'impianto sarà considerato in "
                                         "controllo totale  dalle 00:00 alle 24:00"),
                          frameFestivi);
        LabelFest->setWordWrap(true);
        v->addWidget(LabelFest);
        auto *grid = new QGridLayout;
        labelFestTitle[0] = label(QStringLiteral("labelFestTitle(0)"), QStringLiteral("Giorni festivi"), frameFestivi);
        labelFestTitle[1] = label(QStringLiteral("labelFestTitle(1)"), QStringLiteral("Impianti"), frameFestivi);
        // The first title covers the number and date columns (0 and 1), the second the four plant
        // columns (2 to 5).
        grid->addWidget(labelFestTitle[0], 0, 0, 1, 2);
        grid->addWidget(labelFestTitle[1], 0, 2, 1, 4, Qt::AlignHCenter);
        for (int h = 0; h < 10; ++h) {
            labelFestNum[size_t(h)] = label(Indexed("labelFestNum", h), QString::number(h + 1), frameFestivi);
            DTPickFest[size_t(h)] = DatePicker(Indexed("DTPickFest", h), QStringLiteral(" dd/MM"), frameFestivi);
            grid->addWidget(labelFestNum[size_t(h)], h + 1, 0);
            grid->addWidget(DTPickFest[size_t(h)], h + 1, 1);
            connect(DTPickFest[size_t(h)], &QDateEdit::editingFinished, this, [this, h] { DTPickFest_Validate(h); });
            // Only a date the user changed is ever written (the row shows one
            // plant's date, and writing it unchanged would merge the plants').
            connect(DTPickFest[size_t(h)], &QDateEdit::dateChanged, this, [this, h] {
                // dateChanged is also emitted when the program sets a date, so the gate held by
                // ShowHolidays is what tells a fill from a user's change. DTPickFest_Validate
                // reads the mark and clears it.
                if (!NoEventi())
                    festEdited_[size_t(h)] = true;
            });
            for (int p = 0; p < 4; ++p) {
                // Four boxes per holiday row: h = 3 and p = 2 give i = 14, which chkFeste_Click
                // takes apart again as 14 / 4 = 3 and 14 % 4 = 2.
                const int i = h * 4 + p;
                chkFeste[size_t(i)] = check(Indexed("chkFeste", i), QString::number(p + 1), frameFestivi);
                grid->addWidget(chkFeste[size_t(i)], h + 1, p + 2);
                connect(chkFeste[size_t(i)], &QCheckBox::clicked, this, [this, i] { chkFeste_Click(i); });
            }
        }
        // Column 6 is empty and takes the spare width, which keeps the boxes close to their dates.
        grid->setColumnStretch(6, 1);
        v->addLayout(grid);
        chkTOT = check(QStringLiteral("chkTOT"), QStringLiteral("Abilita il comando generale di <controllo totale> impianti"),
                       frameFestivi);
        connect(chkTOT, &QCheckBox::clicked, this, [this] { chkTOT_Click(); });
        v->addWidget(chkTOT);
        chkFas[0] = check(QStringLiteral("chkFas(0)"),
                          QStringLiteral("Rifasamento fasce orarie in caso di anticipato inserimento"), frameFestivi);
        chkFas[1] = check(QStringLiteral("chkFas(1)"),
                          QStringLiteral("Trasmetti la condizione di scomparsa del mancato inserimento"), frameFestivi);
        for (int i = 0; i < 2; ++i) {
            v->addWidget(chkFas[size_t(i)]);
            connect(chkFas[size_t(i)], &QCheckBox::clicked, this, [this, i] { chkFas_Click(i); });
        }
        auto *ist = new QHBoxLayout;
        labelIST = label(QStringLiteral("labelIST"), QStringLiteral("Minuti di isteresi al cambio stato impianto"),
                         frameFestivi);
        comboIST = Named<QComboBox>(frameFestivi, QStringLiteral("comboIST"));
        comboIST->setToolTip(QStringLiteral("Tra 0 e 10 minuti"));
        // activated is emitted for a user's choice only, not for setCurrentIndex. comboIST_Click
        // stores without asking the gate, so a signal that also follows program changes would
        // write back the value just shown, or -1 when none fits. The list itself is filled in
        // fillAtLoad.
        connect(comboIST, &QComboBox::activated, this, &FormFASCE::comboIST_Click);
        ist->addWidget(labelIST);
        ist->addWidget(comboIST);
        ist->addStretch(1);
        v->addLayout(ist);
        v->addStretch(1);
    }
}
