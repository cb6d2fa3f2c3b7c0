#pragma once

#include <QDate>
#include <QString>

// The fiscal printer's readings that the order screens' tool buttons send to the workstation's
// printer (its port opened first when closed). Each gives the printer's return code (the
// port's own when it did not open), which the screens keep as their last one.

// "Red.Z": the confirmation "A Redução Z impossibilitará novas impressões …" and, on Yes, the Z
// reduction with empty date and time; a refusal shown by TrataRetornoBematech. 0 after No
// (nothing sent).
int ReducaoZECF();
// "Leit. X": the X reading; a refusal shown by TrataRetornoBematech.
int LeituraXECF();
// The fiscal-memory reading by date from `inicio` to `fim`; its return code told as
// information by TextoRetornoLeituraMemoriaFiscal.
int LeituraMemoriaFiscalECF(const QDate &inicio, const QDate &fim);
// "O Retorno foi: OK." (1), "O Retorno foi: Erro de comunicação." (0), … for the codes the
// reading reports; "Nao foi possivel obter o retorno" for any other.
QString TextoRetornoLeituraMemoriaFiscal(int codigo);
