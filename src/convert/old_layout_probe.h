#pragma once

#include <QString>

class sql_functions;

namespace layout_conversion {

enum class old_layout { none, v1_5, v1_7 };

// The layout a file of the version that wrote the settings is in.
old_layout layout_to_convert(sql_functions *database, const QString &version);

} // namespace layout_conversion
