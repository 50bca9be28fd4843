#pragma once
// The library's six global objects, each reached through a global pointer.
//
// They live from load to LibExit and belong to the library's application object
// (plugin/application.h), which creates them in this order and destroys them in the same
// order. A pointer is null before its object exists and after LibExit.
//
//   1 F_PesquisaGlobal          TF_PesquisaGlobal          single-selection search, oldest
//   2 F_PesquisaGlobal2         TF_PesquisaGlobal2         single-selection search, second
//   3 F_PesquisaGlobal5         TF_PesquisaGlobal5         single-selection search
//   4 F_PesquisaGlobal5Report   TF_PesquisaGlobal5Report   multiple-selection search
//   5 F_Erro                    TF_Erro                    error window, exception handler
//   6 DataModule_Library        TDataModule_Library        data module (Database1, languages)

class TF_PesquisaGlobal;
class TF_PesquisaGlobal2;
class TF_PesquisaGlobal5;
class TF_PesquisaGlobal5Report;
class TF_Erro;
class TDataModule_Library;

extern TF_PesquisaGlobal* F_PesquisaGlobal;
extern TF_PesquisaGlobal2* F_PesquisaGlobal2;
extern TF_PesquisaGlobal5* F_PesquisaGlobal5;
extern TF_PesquisaGlobal5Report* F_PesquisaGlobal5Report;
extern TF_Erro* F_Erro;
extern TDataModule_Library* DataModule_Library;
