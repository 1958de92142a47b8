#pragma once
// The program's look: Fusion with the tight margins, spacings and control
// heights of the windows' original small-font layout, so that every window
// fits a laptop's work area without each window setting its own.
#include <QProxyStyle>

class CompactStyle : public QProxyStyle {
    Q_OBJECT
public:
    CompactStyle();

    int pixelMetric(PixelMetric metric, const QStyleOption *option = nullptr,
                    const QWidget *widget = nullptr) const override;
    QSize sizeFromContents(ContentsType type, const QStyleOption *option, const QSize &size,
                           const QWidget *widget) const override;
};
