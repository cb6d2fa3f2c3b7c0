#include "invoicing/nfe/PartesNFe.h"

#include "core/text/Texto.h"
#include "documents/core/nfe_model/FisNFeClasses.h"

namespace {

QString SemAcentoParte(const QString &texto)
{
    return RemoveAcentos(texto, false, false);
}

int InteiroParte(const QString &texto)
{
    bool ok = false;
    const int v = texto.trimmed().toInt(&ok);
    return ok ? v : 0;
}

} // namespace

void PreencheEmitenteNFe(TEmit &emit, const TColunaNFe &coluna)
{
    emit.CNPJCPF = ExtraiDigitos(coluna("emi_CNPJ"));
    emit.xNome = SemAcentoParte(coluna("emi_xNome"));
    emit.xFant = SemAcentoParte(coluna("emi_xFant"));
    TenderEmit &ee = emit.enderEmit;
    ee.xLgr = SemAcentoParte(coluna("emi_xLgr"));
    ee.nro = SemAcentoParte(coluna("emi_nro"));
    ee.xCpl.clear(); // "." is no complement
    ee.xBairro = SemAcentoParte(coluna("emi_xBairro"));
    ee.xMun = SemAcentoParte(coluna("emi_xMun"));
    ee.UF = SemAcentoParte(coluna("emi_UF"));
    ee.cMun = InteiroParte(coluna("emi_cMun"));
    ee.CEP = InteiroParte(ExtraiDigitos(coluna("emi_CEP")));
    ee.cPais = InteiroParte(coluna("emi_cPais"));
    ee.xPais = coluna("emi_xPais");
    ee.fone =
        ExtraiDigitos(SemAcentoParte(coluna("emi_dddfone")) + SemAcentoParte(coluna("emi_fone")));
    emit.IE = ExtraiDigitos(coluna("emi_IE"));
}

void PreencheEnderecoDestinatarioNFe(TEnderDest &ed, const TColunaNFe &coluna)
{
    ed.xLgr = SemAcentoParte(coluna("dest_xLgr"));
    ed.nro = SemAcentoParte(coluna("dest_nro"));
    ed.xCpl.clear(); // "*" is no complement
    ed.xBairro = SemAcentoParte(coluna("dest_xBairro"));
    ed.xMun = SemAcentoParte(coluna("dest_xMun"));
    ed.UF = SemAcentoParte(coluna("dest_UF"));
    ed.cMun = InteiroParte(coluna("dest_cMun"));
    ed.CEP = InteiroParte(ExtraiDigitos(coluna("dest_CEP")));
    ed.cPais = InteiroParte(coluna("dest_cPais"));
    ed.xPais = coluna("dest_xPais");
    ed.fone = ExtraiDigitos(coluna("dest_dddfone") + coluna("dest_fone"));
}
