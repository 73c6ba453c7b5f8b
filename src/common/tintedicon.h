#pragma once
// Symbolic (one-colour) pictures drawn in the palette's text colour when they
// are painted, so that they stay legible on light and dark palettes alike and
// follow a palette change at run time. Coloured pictures are left alone.
#include <QColor>
#include <QIcon>
#include <QImage>

// An icon that paints the given symbolic picture in the application palette's
// window text colour (disabled and selected states in their own colours).
QIcon TintedIcon(const QIcon &symbolic);
QIcon TintedIcon(const QString &fileName);

// WCAG contrast ratio of two colours (1 for equal, 21 for black on white).
double ContrastRatio(const QColor &a, const QColor &b);
