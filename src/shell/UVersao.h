#pragma once
// The program's version number, shown as 1.001.544.

constexpr int VersaoPrograma = 1001544;
