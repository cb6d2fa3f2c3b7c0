#include "printing/invoice_layouts/Layout34.h"

#include "printing/invoice_layouts/Layout19.h"
#include "printing/invoice_layouts/Layout32.h"

TQuadroNota QuadroLayout34()
{
    TQuadroNota quadro = QuadroLayout32();
    quadro.Codigo = 34;
    quadro.Rotina = QStringLiteral("ImprimeNFLayout34");
    quadro.Descricao.Nome = QStringLiteral("layout34");
    quadro.Descricao.Tabelas.insert(QStringLiteral("cabecalho"), CabecalhoLayout32(1, 17));
    quadro.Descricao.Tabelas.insert(QStringLiteral("item"), {ItemLayout32(29)});
    // the instalments with their payment form, which 35 to 40 print
    quadro.SqlParcelas = SqlParcelasLayout19();
    // the carrier's CNPJ as the formatting gives it, also of no carrier
    quadro.CnpjTransportadoraSempreFormatado = true;
    // a 5/180" feed at every page head, in the file too
    quadro.InicioPaginaImpressora = QByteArrayLiteral("\x1b\x4a\x05");
    quadro.InicioPaginaArquivo = quadro.InicioPaginaImpressora;
    quadro.LinhaItem = 29;
    quadro.LinhaObservacao = 29;
    // four rows at 22 at most, the later ones after 4 blanks
    quadro.LinhaParcelas = 22;
    quadro.LinhasParcelas = 4;
    quadro.RecuoParcelasSeguintes = 4;
    return quadro;
}

void ImprimeNFLayout34(const TSQLNotasLayout &sql, const QString &motivo, const QString &destino,
                       bool avisar)
{
    TLayoutNota layout(QuadroLayout34());
    layout.Executa(sql, motivo, destino, avisar);
}
