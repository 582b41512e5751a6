#pragma once
// The generated school opened as the program opens it: its connection data module on a copy.

#include "Bench.h"
#include "framework/DModeloConexao.h"

#include <memory>

namespace bench {

// A fresh copy of the generated school through the program's connection module; null (and a
// note in the table) when the run has no school. fast: the copy commits with Durability::Fast.
std::unique_ptr<T_DmModeloConexao> openSchool(Context &context, const QString &copyName, bool fast = false);

} // namespace bench
