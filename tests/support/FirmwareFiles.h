#pragma once
// Firmware files for the tests and a stand-in for the upload window.
#include <QByteArray>
#include <QFile>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <functional>

#include "AppState.h"
#include "link/Crc.h"
#include "maintenance/FirmwareFile.h"
#include "maintenance/UpLoadState.h"

namespace testsupport {

// A firmware file of `size` bytes (at least 4) whose leading CRC is right:
// the CRC of image indices 4..0x1BFFF, the image being the file followed by
// 0xFF. seed varies the content.
inline QByteArray firmwareFile(int size, uint32_t seed = 1)
{
    QByteArray f(size, '\0');
    uint32_t x = seed * 2654435761u + 12345u;
    for (int i = 4; i < size; ++i) {
        x = x * 1103515245u + 12345u;
        f[i] = char(x >> 16);
    }
    QByteArray image(128001, char(0xFF));
    std::copy_n(f.constData(), std::min(size, 128001), image.data());
    const uint32_t crc = Id3Crc(reinterpret_cast<const uint8_t *>(image.constData()) + 4, 0x1BFFF - 3);
    for (int i = 0; i < 4 && i < size; ++i)
        f[i] = char(crc >> (8 * i));
    return f;
}

inline bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

// The upload window as the engine sees it: the dialog answers with `path`
// (empty = cancel); message boxes and focus changes are recorded.
class WindowStub : public maintenance::UpLoadUi {
public:
    QString path;
    QList<QPair<QString, QString>> boxes;  // text, title
    QStringList dialogFilters;
    QStringList dialogTitles;
    QList<int> focus;
    std::function<void()> duringBox;       // runs while a box is open

    void messageBox(const QString &text, const QString &title) override
    {
        boxes.append({text, title});
        if (duringBox)
            duringBox();
    }
    QString chooseFile(const QString &title, const QString &filter, const QString &) override
    {
        dialogTitles << title;
        dialogFilters << filter;
        return path;
    }
    void focusButton(int index) override { focus << index; }
    void refresh() override { ++refreshes; }
    int refreshes = 0;
};

// Selects and loads `path` as the upload window's first two steps do.
inline bool selectAndLoad(AppState &st, WindowStub &ui, const QString &path)
{
    st.upl.ui = &ui;
    ui.path = path;
    return maintenance::SelectFile(st) && maintenance::LoadSelectedFile(st);
}

} // namespace testsupport
