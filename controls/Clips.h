// The silent clips of the animated symbol, drawn frame by frame in code.
#pragma once

#include <QImage>
#include <QSize>
#include <QString>
#include <QStringList>

#include <vector>

namespace tcr::clips {

struct ClipInfo {
    QSize size;
    int frames;
    int frameTime; // milliseconds
};

// False for a name that is not one of ours.
bool Find(const QString& name, ClipInfo* info);
// Every frame of the clip, on a transparent background; empty when unknown.
// Drawn once per run and kept.
const std::vector<QImage>& Render(const QString& name);
QStringList Names();

} // namespace tcr::clips
