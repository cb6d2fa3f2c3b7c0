/*
 * Gathers small steps that several product screens repeat. Some fill fields of the dataset row
 * they are given and leave the posting to the caller; others run one query and report through a
 * return value, a message or an exception. The two stock routines meet in estaprovcredicms: the
 * first sets it on a new row and the second reads it to decide on the ICMS credit.
 */
#include "products/RotinasProduto.h"
#include "core/data/ConsultaSQL.h"
#include "core/data/Sessao.h"
#include "core/forms/FormMens.h"
#include "platform/db/TDataSet.h"
#include "platform/db/TField.h"
#include "platform/rtl/Exceptions.h"
#include "platform/ui/Edit.h"
#include "products/PoliticaCusto.h"

void IniciaEstoqueNovo(TDataSet &d, int procod)
{
    d.FieldByName(QStringLiteral("estempparcod")).SetAsInteger(Sessao.CodigoEmpresa);
    d.FieldByName(QStringLiteral("estprocod")).SetAsInteger(procod);
    d.FieldByName(QStringLiteral("estdispfv")).SetAsString(QStringLiteral("S"));
    d.FieldByName(QStringLiteral("estdispven")).SetAsString(QStringLiteral("S"));
    // Sets the nine quantities to 0 so that a new row starts with numbers in them and not NULL.
    for (const char *c : {"estqtde", "estqtderes", "estqtdebloq", "estqtdepend", "estqtdediverg",
                          "estqtdecont", "estqtdemin", "estqtdepontoped", "estqtdecompra"})
        d.FieldByName(QLatin1String(c)).SetAsFloat(0);
    // The company's row leads to its tax regime, and the regime's flag is stored as it comes.
    // CalculaCustoRealEstoque later compares it with "S".
    d.FieldByName(QStringLiteral("estaprovcredicms"))
        .SetValue(RetornaValorSQL(QStringLiteral("select regtribaprovcredicms from regtrib join "
                                                 "emp on regtribcod = empregtribcod where "
                                                 "empparcod =:0"),
                                  Variant(Sessao.CodigoEmpresa)));
    d.FieldByName(QStringLiteral("estusacontrolelote")).SetAsString(QStringLiteral("N"));
}

void CalculaCustoRealEstoque(TDataSet &d, bool aproveitaCredPisCofins)
{
    // Starts from a zeroed policy and copies in the amounts of the last entry. The cost is asked
    // for at the end, once the amounts and both credit flags are set.
    TPoliticaCusto c(0, 0);
    auto v = [&d](const char *campo) { return d.FieldByName(QLatin1String(campo)).AsFloat(); };
    c.SetVlCredICMS(v("estvlcredicmsultentr"));
    c.SetVlCredPisCofins(v("estvlcredpiscofinsultentr"));
    c.VlMercadoria = v("estvlnfultentr");
    c.VlIPI = v("estvlipiultentr");
    c.VlFrete = v("estvlfreteultentr");
    c.VlOutrasDesp = v("estvloutrosultentr");
    c.VlOutrasDespForn = v("estvloutrosdespfornultentr");
    c.VlDesconto = v("estvldescultentr");
    c.VlST = v("estvlstultentr");
    // Just the exact text "S" turns the ICMS credit on; another value, or an empty one, leaves it
    // off.
    c.SetAproveitaCredICMS(d.FieldByName(QStringLiteral("estaprovcredicms")).AsString() ==
                           QLatin1String("S"));
    c.SetAproveitaCredPisCofins(aproveitaCredPisCofins);
    d.FieldByName(QStringLiteral("custorealCalculado")).SetAsFloat(c.CustoContabil());
}

void VerificaCodigoProdutoLivre(int procod)
{
    // Two columns are selected, so the result is read by index: r[0] is the code and r[1] the
    // description shown in the message. A code above 0 means the number is taken.
    const Variant r = RetornaValorSQL(
        QStringLiteral("select procod,prodes from pro where procod = :0"), Variant(procod));
    if (r[0].AsInteger() > 0)
        throw Exception(QStringLiteral("Este Código de produto já está sendo utilizado: '") +
                        r[1].AsString() +
                        QStringLiteral("'\r\nCaso seja necessário este código pode ser deixado "
                                       "em branco para que o sistema preencha automaticamente."));
}

int ProcuraProdutoBuscaRapida(const QString &texto)
{
    // The barcode must match exactly. Should two packagings carry the same one, "limit 1" returns
    // one of them, and with no "order by" which one is not fixed.
    const int procod =
        RetornaValorSQL(QStringLiteral("select procod from pro join uve on uveprocod = procod and "
                                       "uvecodbar = :0 limit 1"),
                        Variant(texto))
            .AsInteger();
    // The message does not stop the flow: the code is still returned, so callers must test for a
    // value above 0 before using it.
    if (procod <= 0)
        MostraMensagem(QStringLiteral("Não foi possível encontrar o produto com o parâmetro '") +
                           texto + QLatin1Char('\''),
                       MENS_INFORMACAO);
    return procod;
}

void LigaTextoBuscaRapida(QObject *dono, TEdit *edit)
{
    // Static because the handlers below use it without capturing it and run long after this
    // function has returned.
    static const QString dica = QStringLiteral("F3 para busca rápida.");
    edit->SetText(dica);
    edit->OnEnter = {dono, [edit](QObject *) { edit->SetText(QString()); }};
    // Typing "abc" and leaving gives "abc - F3 para busca rápida.". Entering again clears the
    // whole text, so the hint does not end up in the next search.
    edit->OnExit = {dono, [edit](QObject *) {
                        const QString texto = edit->Text().trimmed();
                        edit->SetText(texto.isEmpty() ? dica
                                                      : texto + QStringLiteral(" - ") + dica);
                    }};
}

QString ExprQtdeEmbalagemProduto()
{
    // The coalesce wraps the whole subselect, so it covers a missing packaging row as well as a
    // row with a NULL multiplier. The query that embeds it must expose the product table under the
    // name pro.
    return QStringLiteral(
        "coalesce((select b.uvemult from uve_base b where b.uvecod = pro.prossegcod), 1)");
}
