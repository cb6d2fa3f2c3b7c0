/*
 * Runs the complete payroll: many values per employee, twelve calculated results, totals of the
 * marked rows and one inserted item per row. Constant tables drive the field declarations and the
 * insert statement, and several arrays are matched by position, so their orders must agree.
 * Editing a value recalculates its row through QIFolhaCalcFields, and posting it refreshes the
 * totals. On save, the base's Gravar reaches GravarItens through GravarCabecalho, once the
 * header's code is known.
 */
#include "salesforce/DMFolhaPagamentoCompleta.h"

#include "core/data/Conexao.h"
#include "platform/db/TCommandBatch.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "salesforce/FolhaPagamentoCompleta.h"

#include <QStringList>

namespace {

// The list's values: field, label, a percentage or money.
struct TValorFolhaCompleta
{
    const char *campo, *rotulo;
    // Decides the display format only: both kinds are floats and are edited as plain "##0.00".
    bool percentual;
};

// The other code finds these fields by name, so the order here only sets the order in which they
// are created. The calculated results are not in this table; they have their own below.
constexpr TValorFolhaCompleta ValoresFolhaCompleta[] = {
    {"funfolhavlsalario", "R$ Salário", false},
    {"folhaivlsalariocivil", "R$ Salário Civil", false},
    {"folhaidesconto", "R$ Desconto", false},
    {"funfolhavlsalariofam", "R$ Salário Família", false},
    {"funfolhavlgratificacao", "R$ Gratificação", false},
    {"funfolhavlquinquenio", "R$ Quinquenio", false},
    {"funfolhapercinsalubridade", "% Insalubridade", true},
    {"funfolhapercinss", "% INSS", true},
    {"funfolhapercvaletransp", "% Vale Transporte", true},
    {"funfolhapercvaleref", "% Vale Refeição", true},
    {"funfolhapercvalealim", "% Vale Alimentação", true},
    {"funfolhavlmensalidsind", "R$ Sindicado", false},
    {"funfolhapercirrf", "% IRRF", true},
    {"funfolhapercfgts", "% FGTS", true},
    {"funfolhaajudacusto", "R$ Ajuda de Custo", false},
    {"adiantsalario", "Adiantamentos", false},
    {"adiantsalariocalculado", "", false},
    {"folhaipercinssempregador", "% INSS Empregador", true},
    {"folhaivlvaletranspempregador", "Vl VT Empregador", false},
    {"folhaivlvalerefempregador", "Vl VR Empregador", false},
    {"folhaivlvalealimempregador", "Vl VA Empregador", false},
    {"folhaivlhoraextra", "Vl.Hora.Extra", false},
    {"folhaivlassiduidade", "Vl.Assiduidade", false},
    {"folhaivladicionalnoturno", "Vl.Adic.Noturno", false},
    {"folhaivlfalta", "R$ Falta", false},
    {"folhaivldescansosemanalremunerado", "R$ Descanso Rem.", false},
    {"folhaivlcomissao", "R$ Comissão", false},
    {"folhaivldescirrf", "R$ Dedução IRRF", false},
    {"folhaivldependirrf", "R$ Depend IRRF", false},
    {"folhaivlpensaoalimenticia", "R$ Pensão Alim.", false},
};

// The statement's calculated fields, in the order CalcFields fills them.
constexpr const char *Calculados[12][2] = {
    {"vlInsalubridade", "R$ Insalubridade"},
    {"vlInss", "R$ INSS"},
    {"vlInssEmpregador", "R$ INSS Empregador"},
    {"vlValeTransporte", "R$ Vale Transporte"},
    {"vlValeRef", "R$ Vale Refeição"},
    {"vlValeAlim", "R$ Vale Alimentação"},
    {"vlIRRF", "R$ IRRF"},
    {"vlFGTS", "R$ FGTS"},
    {"vlRecebimentos", "R$ Recebimentos"},
    {"vlDescontos", "R$ Descontos"},
    {"salarioLiq", "Salário Liq."},
    {"salarioGerencial", "Salário Gerencial"},
};
// Positions in Calculados, calculados_ and the results of QIFolhaCalcFields: cRecebimentos is 8
// and cLiquido 10. An entry inserted in one must go to the same place in the others, with the size
// 12 raised wherever it is written; otherwise the totals would add up the wrong field.
enum {
    cInsalubridade,
    cInss,
    cInssEmpregador,
    cValeTransporte,
    cValeRef,
    cValeAlim,
    cIRRF,
    cFGTS,
    cRecebimentos,
    cDescontos,
    cLiquido,
    cGerencial
};

// `folhai`'s columns after code, employee and cost centre, and the list's field each is written
// from ("" for the mark, written "S" or "N" from chk).
constexpr const char *ItensFolhaCompleta[32][2] = {
    {"folhaivlsalario", "funfolhavlsalario"},
    {"folhaivlsalariofam", "funfolhavlsalariofam"},
    {"folhaivlgratificacao", "funfolhavlgratificacao"},
    {"folhaivlquinquenio", "funfolhavlquinquenio"},
    {"folhaiajudacusto", "funfolhaajudacusto"},
    {"folhaipercinsalubridade", "funfolhapercinsalubridade"},
    {"folhaivlhoraextra", "folhaivlhoraextra"},
    {"folhaivlassiduidade", "folhaivlassiduidade"},
    {"folhaivladicionalnoturno", "folhaivladicionalnoturno"},
    {"folhaipercinss", "funfolhapercinss"},
    {"folhaipercvaletransp", "funfolhapercvaletransp"},
    {"folhaipercvaleref", "funfolhapercvaleref"},
    {"folhaipercvalealim", "funfolhapercvalealim"},
    {"folhaivlmensalidsind", "funfolhavlmensalidsind"},
    {"folhaipercirrf", "funfolhapercirrf"},
    {"folhaipercfgts", "funfolhapercfgts"},
    {"folhaiadiantsalario", "adiantsalario"},
    {"folhaisalarioliq", "salarioLiq"},
    {"folhaivalida", ""},
    {"folhaiobs", "folhaiobs"},
    {"folhaipercinssempregador", "folhaipercinssempregador"},
    {"folhaivlvaletranspempregador", "folhaivlvaletranspempregador"},
    {"folhaivlvalerefempregador", "folhaivlvalerefempregador"},
    {"folhaivlvalealimempregador", "folhaivlvalealimempregador"},
    {"folhaivldescirrf", "folhaivldescirrf"},
    {"folhaivldependirrf", "folhaivldependirrf"},
    {"folhaidesconto", "folhaidesconto"},
    {"folhaivlsalariocivil", "folhaivlsalariocivil"},
    {"folhaivlpensaoalimenticia", "folhaivlpensaoalimenticia"},
    {"folhaivlfalta", "folhaivlfalta"},
    {"folhaivldescansosemanalremunerado", "folhaivldescansosemanalremunerado"},
    {"folhaivlcomissao", "folhaivlcomissao"},
};

// Builds the insert from the item table, so columns and placeholders cannot differ in number. The
// three fixed columns take :0 to :2 and the table's 32 take :3 to :34; folhaivalida, at index 18,
// is :21. GravarItens must supply its values in this same order.
QString SQLInsereItemFolhaCompleta()
{
    QStringList colunas{QStringLiteral("folhaifolhacod"), QStringLiteral("folhaifunparcod"),
                        QStringLiteral("folhaicentrocustocod")};
    for (const auto &item : ItensFolhaCompleta)
        colunas << QLatin1String(item[0]);
    QStringList valores;
    for (int i = 0; i < colunas.size(); ++i)
        valores << QStringLiteral(":%1").arg(i);
    return QStringLiteral("insert into folhai (") + colunas.join(QStringLiteral(", ")) +
           QStringLiteral(") values (") + valores.join(QStringLiteral(", ")) + QLatin1Char(')');
}

} // namespace

// The header's columns are listed without folhatipo, so a new header of this module has no such
// field to fill. The due date is cast to a plain date, which drops any time of day.
TDMFolhaPagamentoCompleta::TDMFolhaPagamentoCompleta(QObject *owner)
    : TDMFolhaPagamentoBase(owner, QStringLiteral("C"),
                            QStringLiteral("folhacod, folhacadusuparcod, folhacadhorario, "
                                           "folhaaltusuparcod, folhaalthorario, folhades, "
                                           "folhames, folhaano, folhasta, cast(folhadtvenc as "
                                           "date) as folhadtvenc"),
                            SQLFuncionariosFolhaCompleta)
{
    // Kept because the totals and the save both look at the mark on every row.
    chk_ = &AdicionaCamposLista();
    QIFolha->AddField(QStringLiteral("funempparcod"), ftInteger)
        .SetDisplayLabel(QStringLiteral("Empresa"))
        .SetReadOnly(true);
    QIFolha->AddField(QStringLiteral("fungerarfolha"), ftString, 1);
    QIFolha->AddField(QStringLiteral("folhaiobs"), ftString, 254)
        .SetDisplayLabel(QStringLiteral("Observação"));
    for (const TValorFolhaCompleta &v : ValoresFolhaCompleta)
        QIFolha->AddField(QString::fromLatin1(v.campo), ftFloat)
            .SetDisplayLabel(QString::fromUtf8(v.rotulo))
            .SetDisplayFormat(v.percentual ? QStringLiteral("#,##0.00%")
                                           : QStringLiteral("#,##0.00"))
            .SetEditFormat(QStringLiteral("##0.00"));
    // Calculated fields are read-only for the user; their values come from QIFolhaCalcFields
    // alone. The addresses are kept so that neither the calculation nor the totals search by name.
    for (int i = 0; i < 12; ++i)
        calculados_[i] = &QIFolha->AddCalcField(QString::fromLatin1(Calculados[i][0]), ftFloat)
                              .SetDisplayLabel(QString::fromUtf8(Calculados[i][1]))
                              .SetDisplayFormat(QStringLiteral("#,##0.00"))
                              .SetReadOnly(true);
    // Must follow the declarations above, since the fields are looked up by name. The order is
    // that of CamposPoliticaFolhaCompleta, the one in which QIFolhaCalcFields hands the values to
    // PoliticaFolhaCompleta.
    for (int i = 0; i < 26; ++i)
        politica_[i] = &QIFolha->FieldByName(QLatin1String(CamposPoliticaFolhaCompleta[i]));
    // Kept apart from the policy's 26 values because the calculation passes it separately, to
    // SalarioLiquido. The user cannot change it, yet it is still saved with each item.
    adiantamento_ = &QIFolha->FieldByName(QStringLiteral("adiantsalario"));
    adiantamento_->SetReadOnly(true);
    // Attached last, because the handler goes through the arrays filled above.
    QIFolha->OnCalcFields = {this, [this](TDataSet &d) { QIFolhaCalcFields(d); }};
    // A posted row may have changed its mark or its values, and either one alters the totals.
    QIFolha->AfterPost = {this, [this](TDataSet &) { AtualizarTotais(); }};
}

TDMFolhaPagamentoCompleta::~TDMFolhaPagamentoCompleta() = default;

QStringList TDMFolhaPagamentoCompleta::CamposEntrada()
{
    // Names of list fields in a fixed order: floats, except the closing folhaiobs, which is text.
    // The advances are left out, their field being read-only, and so are the calculated results.
    return {QStringLiteral("funfolhavlsalario"),
            QStringLiteral("folhaivlsalariocivil"),
            QStringLiteral("folhaivldescansosemanalremunerado"),
            QStringLiteral("folhaivlcomissao"),
            QStringLiteral("funfolhavlsalariofam"),
            QStringLiteral("funfolhavlgratificacao"),
            QStringLiteral("funfolhavlquinquenio"),
            QStringLiteral("funfolhaajudacusto"),
            QStringLiteral("funfolhapercinsalubridade"),
            QStringLiteral("folhaivlhoraextra"),
            QStringLiteral("folhaivlassiduidade"),
            QStringLiteral("folhaivladicionalnoturno"),
            QStringLiteral("folhaivlfalta"),
            QStringLiteral("funfolhapercinss"),
            QStringLiteral("folhaipercinssempregador"),
            QStringLiteral("funfolhapercvaletransp"),
            QStringLiteral("folhaivlvaletranspempregador"),
            QStringLiteral("funfolhapercvaleref"),
            QStringLiteral("folhaivlvalerefempregador"),
            QStringLiteral("funfolhapercvalealim"),
            QStringLiteral("folhaivlvalealimempregador"),
            QStringLiteral("funfolhavlmensalidsind"),
            QStringLiteral("folhaivldescirrf"),
            QStringLiteral("folhaivlpensaoalimenticia"),
            QStringLiteral("folhaivldependirrf"),
            QStringLiteral("funfolhapercirrf"),
            QStringLiteral("funfolhapercfgts"),
            QStringLiteral("folhaiobs")};
}

void TDMFolhaPagamentoCompleta::CarregarFuncionarios(int mes, int ano)
{
    // The list has to be loaded before it is summed, as the totals are read from its rows.
    TDMFolhaPagamentoBase::CarregarFuncionarios(mes, ano);
    AtualizarTotais();
}

void TDMFolhaPagamentoCompleta::AtualizarTotais()
{
    if (!QIFolha->Active() || QIFolha->IsEmpty())
        return;
    // Summed in a local and copied at the end, so totais_ never holds a partial sum.
    TTotaisFolhaCompleta t;
    // Rows are reached by index through a scope object, with no First or Next. This method also
    // runs from AfterPost, in the middle of the user's work on the list.
    const int linhas = QIFolha->DisplayRowCount();
    for (int linha = 0; linha < linhas; ++linha) {
        const TDataSetRowScope escopo(*QIFolha, linha);
        // Only marked rows count: with nets of 1000 marked, 500 unmarked and 200 marked, Liquido
        // ends at 1200.
        if (!escopo.Valid() || chk_->AsString() != QLatin1String("X"))
            continue;
        // The salary total takes the first of the policy's fields, so it depends on the order of
        // CamposPoliticaFolhaCompleta.
        t.Salario += politica_[0]->AsFloat();
        t.Recebimentos += calculados_[cRecebimentos]->AsFloat();
        t.Descontos += calculados_[cDescontos]->AsFloat();
        t.Adiantamento += adiantamento_->AsFloat();
        t.Liquido += calculados_[cLiquido]->AsFloat();
    }
    totais_ = t;
    // The callback is optional; without one, the totals are just kept.
    if (aoAtualizarTotais)
        aoAtualizarTotais(totais_);
}

int TDMFolhaPagamentoCompleta::GravarCabecalho(TCabecalhoFolha &cabecalho)
{
    // The rows are written from a callback that receives the payroll's code, because a new payroll
    // still has code 0 when the save begins.
    return GravarCabecalhoFolha(cabecalho, [this](int codigo) { GravarItens(codigo); });
}

void TDMFolhaPagamentoCompleta::GravarItens(int folhacod)
{
    // With no list open there are no items to write.
    if (!QIFolha->Active())
        return;
    // Fields are looked up once, before the walk, instead of on every row. An entry with an empty
    // source name stays null, and that null later identifies the mark's column.
    TField *campos[32] = {};
    for (int i = 0; i < 32; ++i)
        if (*ItensFolhaCompleta[i][1])
            campos[i] = &QIFolha->FieldByName(QLatin1String(ItensFolhaCompleta[i][1]));
    TField &funcionario = QIFolha->FieldByName(QStringLiteral("funparcod"));
    TField &centroCusto = QIFolha->FieldByName(QStringLiteral("funcentrocustocod"));
    const QString sql = SQLInsereItemFolhaCompleta();
    // The inserts are collected during the walk and sent together by Execute.
    TCommandBatch lote(dbvux());
    // Every row is written, marked or not; the mark only decides the "S" or "N" stored in it.
    // PercorrerLista settles a pending edit first, so the last value typed is included.
    PercorrerLista([&] {
        // These are :0 to :2 of the insert. A cost centre of 0 or less is stored as null, not as a
        // code.
        QList<Variant> valores{Variant(folhacod), Variant(funcionario.AsInteger()),
                               centroCusto.AsInteger() > 0 ? Variant(centroCusto.AsInteger())
                                                           : Variant::Null()};
        // Follows the item table's order, so each value lands on its own column. A text field goes
        // as text, and an empty number is written as 0.
        for (TField *campo : campos) {
            if (!campo)
                valores << Variant(chk_->AsString() == QLatin1String("X") ? "S" : "N");
            else if (campo->DataType() == ftString)
                valores << Variant(campo->AsString());
            else
                valores << Variant(campo->IsNull() ? 0.0 : campo->AsFloat());
        }
        lote.Add(sql, VarArrayOf(valores));
    });
    // Runs after the walk has ended, when the list is back in place and its controls are live
    // again. An error raised here goes up through Gravar, which then leaves the header in edit.
    lote.Execute();
}

void TDMFolhaPagamentoCompleta::QIFolhaCalcFields(TDataSet &)
{
    // Values are passed by position, so this size, the loop and politica_ must change together
    // with CamposPoliticaFolhaCompleta.
    double valores[26];
    for (int i = 0; i < 26; ++i)
        valores[i] = politica_[i]->AsFloat();
    const TPoliticaFolhaPagamentoCompleta p = PoliticaFolhaCompleta(valores);
    // The order is that of the enum and of Calculados. The advances enter only through
    // SalarioLiquido's argument; SalarioGerencial is given none.
    const double resultados[12] = {p.Recebimentos().ValorInsalubridade(),
                                   p.ValorINSS(),
                                   p.ValorINSSEmpregador(),
                                   p.Descontos().ValorValeTransporte(),
                                   p.Descontos().ValorValeRefeicao(),
                                   p.Descontos().ValorValeAlimentacao(),
                                   p.ValorIRRF(),
                                   p.ValorFGTS(),
                                   p.Recebimentos().Total(),
                                   p.TotalDescontos(),
                                   p.SalarioLiquido(adiantamento_->AsFloat()),
                                   p.SalarioGerencial()};
    for (int i = 0; i < 12; ++i)
        calculados_[i]->SetAsFloat(resultados[i]);
}
