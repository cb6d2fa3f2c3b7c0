/*
 * Builds in memory the XML text of an import declaration and the broker's notes that can go inside
 * it. A test adjusts the fields of the plain structures and calls Xml, which writes the additions
 * in list order, with their goods nested in them. Amounts in the XML pass through Digitos and
 * become zero-padded digits without a decimal separator, while the notes use a decimal comma. The
 * texts of Cabecalho and Bloco can be joined and placed in `informacao`.
 */
#pragma once

#include <QString>
#include <QXmlStreamWriter>

#include <vector>

namespace importacao_teste {

// A DI file written at test time with Qt's stream writer: the declaration's additions, their goods
// and the broker's complementary text, before or after the additions.
struct TProdutoDI
{
    double quantidade;
    double valorUnitario;
};

struct TAdicaoDI
{
    QString numero = "001";
    // The defaults agree with each other: the goods below add up to 10 × 60 + 5 × 80 = 1000, the
    // value in foreign currency.
    double moeda = 1000.00;
    double reais = 5432.10;
    double basePisCofins = 6000.00;
    double pis = 2.10, cofins = 9.65, ii = 16.00, ipi = 10.00;
    std::vector<TProdutoDI> produtos{{10, 60}, {5, 80}};
    QString semCampo; // a field left out
};

// Scales to a whole number and pads with zeros: 5432.10 with 2 decimals becomes 000000000543210.
// Adding 0.5 before the cut rounds non-negative values, so a binary result just under 543210 does
// not lose a cent. A number longer than `largura` is kept whole.
inline QString Digitos(double valor, int decimais, int largura = 15)
{
    double escala = 1;
    for (int i = 0; i < decimais; ++i)
        escala *= 10;
    return QString::number(qint64(valor * escala + 0.5)).rightJustified(largura, u'0');
}

struct TArquivoDI
{
    std::vector<TAdicaoDI> adicoes{TAdicaoDI{}};
    QString informacao;
    bool informacaoAntes = false;
    QString dataRegistro = "20240315";
    QString cabecalho; // text put before the root (a DOCTYPE)

    QString Xml() const
    {
        QString xml;
        QXmlStreamWriter w(&xml);
        w.writeStartDocument();
        if (!cabecalho.isEmpty())
            w.writeDTD(cabecalho);
        w.writeStartElement("ListaDeclaracoes");
        w.writeStartElement("declaracaoImportacao");
        w.writeTextElement("dataRegistro", dataRegistro);
        // The same flag is tested again after the additions, so the notes appear exactly once,
        // even when their text is empty.
        if (informacaoAntes)
            w.writeTextElement("informacaoComplementar", informacao);
        for (const TAdicaoDI &a : adicoes) {
            w.writeStartElement("adicao");
            // Skips the field named in `semCampo`; the empty default matches no name. The goods
            // are written without this helper, so their elements cannot be left out this way.
            const auto campo = [&](const QString &nome, const QString &valor) {
                if (nome != a.semCampo)
                    w.writeTextElement(nome, valor);
            };
            campo("numeroDI", "2401234567");
            campo("numeroAdicao", a.numero);
            campo("condicaoVendaValorMoeda", Digitos(a.moeda, 2));
            campo("condicaoVendaValorReais", Digitos(a.reais, 2));
            campo("pisCofinsBaseCalculoValor", Digitos(a.basePisCofins, 2));
            // Rates have 5 digits, 2 of them decimals: 2.10 is written as 00210.
            campo("pisPasepAliquotaAdValorem", Digitos(a.pis, 2, 5));
            campo("pisPasepAliquotaValorRecolher", Digitos(0, 2));
            campo("cofinsAliquotaAdValorem", Digitos(a.cofins, 2, 5));
            campo("cofinsAliquotaValorRecolher", Digitos(0, 2));
            campo("iiBaseCalculo", Digitos(a.basePisCofins, 2));
            campo("iiAliquotaAdValorem", Digitos(a.ii, 2, 5));
            campo("iiAliquotaValorRecolher", Digitos(0, 2));
            campo("ipiAliquotaAdValorem", Digitos(a.ipi, 2, 5));
            campo("ipiAliquotaValorRecolher", Digitos(0, 2));
            // The goods are numbered from 1 again in each addition.
            int item = 0;
            for (const TProdutoDI &p : a.produtos) {
                w.writeStartElement("mercadoria");
                w.writeTextElement("descricaoMercadoria", QStringLiteral("PEÇA %1").arg(++item));
                w.writeTextElement("numeroSequencialItem", QString::number(item));
                // Quantities carry 5 decimals and unit values 7: a quantity of 10 becomes
                // 00000001000000.
                w.writeTextElement("quantidade", Digitos(p.quantidade, 5, 14));
                w.writeTextElement("unidadeMedida", "UNIDADE");
                w.writeTextElement("valorUnitario", Digitos(p.valorUnitario, 7, 20));
                w.writeEndElement();
            }
            w.writeEndElement();
        }
        if (!informacaoAntes)
            w.writeTextElement("informacaoComplementar", informacao);
        w.writeEndElement();
        w.writeEndElement();
        w.writeEndDocument();
        return xml;
    }
};

// The generic broker's notes: totals, then one block per addition.
inline QString Cabecalho(const QString &corretora = "COMISSARIA MODELO LTDA")
{
    return QStringLiteral("PESO LIQUIDO: 1.500,25 Kgs\nPESO BRUTO..: 1.600,50 Kgs\n"
                          "PIS/COFINS.......................: R$ 1.200,00 PIS IMPORTAção \n"
                          "I.P.I. IMPORTAção RECOLHIDO.................: R$ 696,00 VALOR BASE "
                          "PIS\nICMS.....: 1.234,00 Frete Internacional\nDADOS COMISSARIA: ") +
           corretora + QStringLiteral(" ENDERECO: RUA A\n");
}

inline QString Bloco(const QString &numero, double siscomex = 214.50,
                     const QString &baseICMS = "0,00", const QString &valorICMS = "0,00",
                     const QString &cambio = "CAmbio")
{
    // The fee gets a comma but no thousands separator, so 1285 appears as 1285,00.
    return QStringLiteral("ADICAO.............: %1 NCM 84821010\nDespesas Aduaneiras: 6.000,00 "
                          "Taxa Siscomex......: %2 Base CAlculo PIS 6.000,00\nBase CAlculo "
                          "ICMS..: %3 ICMS...............: 18,00 Red: 0,00 R$ %4 %5 5,4321\n")
        .arg(numero, QString::number(siscomex, 'f', 2).replace('.', ','), baseICMS, valorICMS,
             cambio);
}

} // namespace importacao_teste
