#pragma once
#include <QImage>
#include <QString>

// Writers for saved scans. Each converts the picture to the target's pixel format
// first and replaces an existing file only once the new one is completely written
// (a temporary file in the same folder, synced, then renamed over the target).
// On failure the old file is untouched and *error (when given) says why.
bool SaveJpeg(const QImage &picture, const QString &path, int quality, QString *error = nullptr); // quality 1..100
bool SavePng(const QImage &picture, const QString &path, QString *error = nullptr);
bool SaveBmp(const QImage &picture, const QString &path, QString *error = nullptr);
