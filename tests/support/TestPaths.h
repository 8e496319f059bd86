#pragma once

#include <QString>

// Folder with the generated template databases (vnSale.FDB, MUTILDB.FDB).
inline QString templateDir() { return QStringLiteral(VN_TEMPLATE_DIR); }
