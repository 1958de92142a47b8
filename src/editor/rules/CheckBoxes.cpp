/*
 * Stores ticks of the editor's check boxes in ParamSet and marks the parameters whose fields
 * differ from ParamSetRead. Simple boxes go through StoreAndMark; those that touch several fields
 * or an array set them first and then call MarkIfChanged. The bool results tell the page whether a
 * tick was refused or whether another control has to follow.
 */
#include "editor/rules/CheckBoxes.h"

#include "editor/rules/Marking.h"

namespace editor {

bool StoreDnsResolution(ParamState &par, int k, bool ticked)
{
    if (k < 0 || k > 1 || par.ParamTable[ParIdx::GPdn].Pending)
        return false;
    par.ParamSet.GPdn[size_t(k)] = ticked;
    // Compares both elements, so the parameter is judged as a whole and not by box k alone.
    MarkIfChanged(par, ParIdx::GPdn, par.ParamSet.GPdn != par.ParamSetRead.GPdn);
    return true;
}

void StorePriority(ParamState &par, bool ticked)
{
    StoreAndMark(par, ParIdx::LSpr, &ParGPRS::LSpr, ticked);
}

void StoreGprsEnabled(ParamState &par, bool ticked)
{
    // Set beside GPRS on each call, so the two modes stay opposite here; only GPRS is compared for
    // the mark.
    par.ParamSet.ModoGsm = !ticked;
    StoreAndMark(par, ParIdx::GPRS, &ParGPRS::GPRS, ticked);
}

bool StoreGsmInterface(ParamState &par, bool ticked)
{
    auto &ps = par.ParamSet;
    ps.WRKmGsm = ticked;
    // Ticking the interface again does not bring GPRS or the data mode back; both keep their
    // current values.
    if (!ticked) {
        // Without the modem there is neither GPRS nor a GSM data call.
        ps.GPRS = false;
        ps.ModoGsm = false;
    }
    MarkIfChanged(par, ParIdx::GPRS, ps.GPRS != par.ParamSetRead.GPRS);
    MarkIfChanged(par, ParIdx::WRKm, ps.WRKmGsm != par.ParamSetRead.WRKmGsm);
    return !ticked;
}

void StoreEthernetInterface(ParamState &par, bool ticked)
{
    StoreAndMark(par, ParIdx::WRKm, &ParGPRS::WRKmLan, ticked);
}

void StoreSafetyRestart(ParamState &par, bool ticked)
{
    StoreAndMark(par, ParIdx::WRKm, &ParGPRS::WRKmRiavvio, ticked);
}

void StoreFastCall(ParamState &par, bool ticked)
{
    StoreAndMark(par, ParIdx::CBST, &ParGPRS::CBST, ticked ? kFastCallBearer : kNormalCallBearer);
}

bool StoreCallKind(ParamState &par, int box, bool ticked, bool numberEmpty)
{
    if (box < 0 || box >= 12)
        return false;
    // Box 7 is number 2, kind 1, so it sets TELFDati[2].
    const size_t n = size_t(box / 3);
    auto &ps = par.ParamSet;
    const auto &rd = par.ParamSetRead;
    // Only ticking can be refused; a box can be unticked while its number is empty.
    const bool refused = ticked && numberEmpty;
    if (!refused) {
        std::array<bool, 7> *kinds[3] = {&ps.TELFSms, &ps.TELFDati, &ps.TELFFonia};
        (*kinds[box % 3])[n] = ticked;
    }
    MarkIfChanged(par, ParIdx::TELF,
                  ps.TELFSms[n] != rd.TELFSms[n] || ps.TELFDati[n] != rd.TELFDati[n]
                      || ps.TELFFonia[n] != rd.TELFFonia[n]);
    return !refused;
}

void StorePulsedOutput(ParamState &par, int output, bool ticked)
{
    if (output < 0 || output >= 8)
        return;
    par.ParamSet.OUTM[size_t(output)] = ticked;
    MarkIfChanged(par, ParIdx::OUTM, par.ParamSet.OUTM != par.ParamSetRead.OUTM);
}

QString PulseTimeText(const ParGPRS &p, int output)
{
    // The index is tested before OUTM is read, so an unknown output also shows the dashes.
    if (output < 0 || output >= 8 || !p.OUTM[size_t(output)])
        return QStringLiteral("-----");
    return QString::number(p.OUTT[size_t(output)]);
}

void StoreDiagnosticTransmission(ParamState &par, int box, bool ticked)
{
    switch (box) {
    case 0: StoreAndMark(par, ParIdx::ACsm, &ParGPRS::ACsm, ticked); break;
    case 1: StoreAndMark(par, ParIdx::BTsm, &ParGPRS::BTsm, ticked); break;
    case 2: StoreAndMark(par, ParIdx::TPsm, &ParGPRS::TPsm, ticked); break;
    default: break;
    }
}

bool StoreNewDiagnostic(ParamState &par, int k, bool ticked)
{
    if (k < 0 || k >= 4)
        return false;
    auto &ps = par.ParamSet;
    ps.ALsm[size_t(k)] = ticked;
    MarkIfChanged(par, ParIdx::ALsm, ps.ALsm != par.ParamSetRead.ALsm);
    // Only ticking box 2 goes further; unticking it leaves JAMM as it is.
    if (k != 2 || !ticked)
        return false;
    // Transmitting the jammer's detection needs the detection itself.
    ps.JAMM = true;
    if (!par.ParamSetRead.JAMM)
        for (int i : {ParIdx::JAMM, ParIdx::MNPL, ParIdx::DCMN})
            MarkIfChanged(par, i, true);
    return true;
}

}  // namespace editor
