#pragma once
// Memory for decoded pictures. A picture the size of a screen is tens of megabytes, and a show
// decodes one every few seconds: taken from the system in huge pages where it allows them, its
// first writing costs a handful of page faults instead of thousands.
#include <QImage>
#include <QSize>

namespace zanto {

// A Format_RGB32 picture of `size`, its pixels not yet set; null when there is no memory for it.
QImage NewPicture(QSize size);

} // namespace zanto
