#pragma once

#include <QString>

// The font families reports ask for, resolved once for measuring and for every device (screen,
// PDF, printer), so that all of them paginate alike: "Times New Roman", "Arial" and "Courier
// New" become their metric-compatible Liberation twins (Serif, Sans, Mono), "Verdana", which has
// none in the distribution, DejaVu Sans. Names are matched without regard to case or the
// blanks around them; any other name is kept (trimmed).
QString ReportFontFamily(const QString &name);
