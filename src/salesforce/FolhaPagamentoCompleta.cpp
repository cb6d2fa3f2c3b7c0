/*
 * Computes one employee's full pay statement and builds the SQL list whose rows feed it.
 * PoliticaDaLinhaFolhaCompleta reads 26 fields of the current row by name into an array, and
 * PoliticaFolhaCompleta spreads that array by position over the constructor. The earnings and
 * deductions objects then only keep their inputs, and each amount is worked out anew when asked
 * for. The field array and the constructor's parameters must therefore keep one order: all are
 * doubles, so the compiler accepts a swapped pair. Amounts stay unrounded until
 * ValorTituloFolhaCompleta is applied to a finished one.
 */
#include "salesforce/FolhaPagamentoCompleta.h"

#include "core/text/Valores.h"
#include "platform/db/TDataSet.h"
#include "platform/db/TField.h"
#include "salesforce/FolhaPagamento.h"

#include <QStringList>

#include <algorithm>

namespace {

// Takes the percentage as typed, not as a fraction: Percentual(12, 1500) is 12 / 100 × 1500 = 180.
// The result is not rounded.
double Percentual(double percentual, double valor)
{
    return percentual / 100.0 * valor;
}

} // namespace

TRecebimentos::TRecebimentos(TSalarioBase salario, double salarioFamilia, double gratificacao,
                             double quinquenio, double ajudaCusto, double percInsalubridade,
                             double horaExtra, double assiduidade, double adicionalNoturno,
                             double descansoSemanalRemunerado, double comissao)
    : salario_(salario)
    , salarioFamilia_(salarioFamilia)
    , gratificacao_(gratificacao)
    , quinquenio_(quinquenio)
    , ajudaCusto_(ajudaCusto)
    , percInsalubridade_(percInsalubridade)
    , horaExtra_(horaExtra)
    , assiduidade_(assiduidade)
    , adicionalNoturno_(adicionalNoturno)
    , descansoSemanalRemunerado_(descansoSemanalRemunerado)
    , comissao_(comissao)
{
}

// Applied to the base salary alone, not to the other earnings: 20 % on a salary of 1500 is 300,
// whatever the bonus or overtime.
double TRecebimentos::ValorInsalubridade() const
{
    return Percentual(percInsalubridade_, salario_.Valor());
}

// Wider than BaseCalculo(): family salary, allowance, paid weekly rest and commission count here
// but not there, so they raise the net pay without raising INSS, FGTS or IRRF.
double TRecebimentos::Total() const
{
    return salario_.Valor() + salarioFamilia_ + gratificacao_ + quinquenio_ + ajudaCusto_ +
           ValorInsalubridade() + horaExtra_ + assiduidade_ + adicionalNoturno_ +
           descansoSemanalRemunerado_ + comissao_;
}

TDescontos::TDescontos(TSalarioBase salario, double percINSS, double percValeTransporte,
                       double percValeRefeicao, double percValeAlimentacao,
                       double percINSSEmpregador, double valeTransporteEmpregador,
                       double valeRefeicaoEmpregador, double valeAlimentacaoEmpregador,
                       double mensalidadeSindical, double pensaoAlimenticia, double faltas)
    : salario_(salario)
    , percINSS_(percINSS)
    , percValeTransporte_(percValeTransporte)
    , percValeRefeicao_(percValeRefeicao)
    , percValeAlimentacao_(percValeAlimentacao)
    , percINSSEmpregador_(percINSSEmpregador)
    , valeTransporteEmpregador_(valeTransporteEmpregador)
    , valeRefeicaoEmpregador_(valeRefeicaoEmpregador)
    , valeAlimentacaoEmpregador_(valeAlimentacaoEmpregador)
    , mensalidadeSindical_(mensalidadeSindical)
    , pensaoAlimenticia_(pensaoAlimenticia)
    , faltas_(faltas)
{
}

// The base comes from the caller because this class knows only the salary, while INSS is due on
// several earnings. TPoliticaFolhaPagamentoCompleta passes its BaseCalculo(). The rate is flat: no
// bracket or ceiling is applied here.
double TDescontos::ValorINSS(double base) const
{
    return Percentual(percINSS_, base);
}

double TDescontos::ValorINSSEmpregador(double base) const
{
    return Percentual(percINSSEmpregador_, base);
}

// Unlike INSS, the employee's three vouchers are taken on the bare salary: 6 % of 2000 is 120 even
// when overtime lifts the calculation base to 2500.
double TDescontos::ValorValeTransporte() const
{
    return Percentual(percValeTransporte_, salario_.Valor());
}

double TDescontos::ValorValeRefeicao() const
{
    return Percentual(percValeRefeicao_, salario_.Valor());
}

double TDescontos::ValorValeAlimentacao() const
{
    return Percentual(percValeAlimentacao_, salario_.Valor());
}

// The stored figure is used as a percentage although its name has no "perc": 5 on a salary of 2000
// gives 5 × 2000 / 100 = 100. Entering an amount of money here would inflate SalarioGerencial().
double TDescontos::ValorValeRefeicaoEmpregador() const
{
    return valeRefeicaoEmpregador_ * salario_.Valor() / 100.0;
}

double TDescontos::ValorValeAlimentacaoEmpregador() const
{
    return valeAlimentacaoEmpregador_ * salario_.Valor() / 100.0;
}

// `base` affects only the INSS part. IRRF is left out because SalarioLiquido() subtracts it on its
// own; adding it here would deduct it twice. The employer's values are not deducted from the
// employee either.
double TDescontos::Total(double base) const
{
    return ValorINSS(base) + mensalidadeSindical_ + ValorValeTransporte() + ValorValeRefeicao() +
           ValorValeAlimentacao() + pensaoAlimenticia_ + faltas_;
}

// The salary is copied into both the earnings and the deductions, so `salario_` must stay declared
// before them in the class: members are initialised in declaration order, not in the order of this
// list.
TPoliticaFolhaPagamentoCompleta::TPoliticaFolhaPagamentoCompleta(
    double salario, double salarioFamilia, double gratificacao, double quinquenio,
    double ajudaCusto, double percInsalubridade, double horaExtra, double assiduidade,
    double adicionalNoturno, double descansoSemanalRemunerado, double comissao, double percINSS,
    double percValeTransporte, double percValeRefeicao, double percValeAlimentacao,
    double percINSSEmpregador, double valeTransporteEmpregador, double valeRefeicaoEmpregador,
    double valeAlimentacaoEmpregador, double mensalidadeSindical, double percIRRF, double percFGTS,
    double deducaoIRRF, double deducaoDependentesIRRF, double pensaoAlimenticia, double faltas)
    : salario_(salario)
    , recebimentos_(salario_, salarioFamilia, gratificacao, quinquenio, ajudaCusto,
                    percInsalubridade, horaExtra, assiduidade, adicionalNoturno,
                    descansoSemanalRemunerado, comissao)
    , descontos_(salario_, percINSS, percValeTransporte, percValeRefeicao, percValeAlimentacao,
                 percINSSEmpregador, valeTransporteEmpregador, valeRefeicaoEmpregador,
                 valeAlimentacaoEmpregador, mensalidadeSindical, pensaoAlimenticia, faltas)
    , percIRRF_(percIRRF)
    , percFGTS_(percFGTS)
    , deducaoIRRF_(deducaoIRRF)
    , deducaoDependentesIRRF_(deducaoDependentesIRRF)
{
}

// Base of INSS, FGTS and IRRF. Salary 2000, bonus 200, 10 % unhealthiness (200) and overtime 100
// give 2500. Absences do not lower it; they are subtracted later, in TDescontos::Total().
double TPoliticaFolhaPagamentoCompleta::BaseCalculo() const
{
    const TRecebimentos &r = recebimentos_;
    return r.Salario() + r.Gratificacao() + r.Quinquenio() + r.ValorInsalubridade() +
           r.HoraExtra() + r.Assiduidade() + r.AdicionalNoturno();
}

double TPoliticaFolhaPagamentoCompleta::ValorINSS() const
{
    return descontos_.ValorINSS(BaseCalculo());
}

double TPoliticaFolhaPagamentoCompleta::ValorINSSEmpregador() const
{
    return descontos_.ValorINSSEmpregador(BaseCalculo());
}

double TPoliticaFolhaPagamentoCompleta::ValorFGTS() const
{
    return Percentual(percFGTS_, BaseCalculo());
}

// The dependants' deduction lowers the base, while the IRRF deduction is taken off the tax itself.
// Base 5000, INSS 500 and dependants 300 leave 4200; at 15 % that is 630, and a deduction of 400
// leaves 230. With a deduction of 700 the result would be −70 and becomes 0.
double TPoliticaFolhaPagamentoCompleta::ValorIRRF() const
{
    const double imposto =
        Percentual(percIRRF_, BaseCalculo() - ValorINSS() - deducaoDependentesIRRF_) - deducaoIRRF_;
    return std::max(imposto, 0.0);
}

double TPoliticaFolhaPagamentoCompleta::TotalDescontos() const
{
    return descontos_.Total(BaseCalculo());
}

// The advances are a parameter because they are not among the 26 values of the statement. The
// result has no lower limit: deductions and advances larger than the earnings give a negative net
// pay.
double TPoliticaFolhaPagamentoCompleta::SalarioLiquido(double adiantamentos) const
{
    return recebimentos_.Total() - TotalDescontos() - ValorIRRF() - adiantamentos;
}

// Starts from the earnings, not from the net pay, so nothing withheld from the employee lowers it.
// Family salary, overtime, attendance and night premium are not in the sum, so it cannot be
// derived from Total().
double TPoliticaFolhaPagamentoCompleta::SalarioGerencial() const
{
    const TRecebimentos &r = recebimentos_;
    return r.Salario() + r.Gratificacao() + r.Quinquenio() + r.AjudaCusto() +
           r.ValorInsalubridade() + r.DescansoSemanalRemunerado() + r.Comissao() +
           descontos_.ValorValeRefeicaoEmpregador() + descontos_.ValorValeAlimentacaoEmpregador();
}

// Meant for a finished amount. Rounding an intermediate such as the calculation base would shift
// every tax computed from it.
double ValorTituloFolhaCompleta(double valor)
{
    return ArredondaDuasCasas(valor);
}

namespace {

// Each value of the list: its name, the item's column and the employee record's default (empty:
// none).
struct TValorListaFolha
{
    // `nome` is the alias that readers ask for; `item` and `padrao` are pasted into the statement
    // as SQL, so they may be expressions such as sum(docv) and must be fixed text.
    const char *nome, *item, *padrao;
};

// An alias starting with "funfolha" does not mean the employee record: the saved payroll value
// comes first and the record is only the fallback. `adiantsalario` prefers the saved advance over
// the sum of the documents, while `adiantsalariocalculado` keeps giving that sum, so the two can
// be compared.
constexpr TValorListaFolha ValoresListaFolha[] = {
    {"funfolhavlsalario", "folhaivlsalario", "funfolhavlsalario"},
    {"folhaivlsalariocivil", "folhaivlsalariocivil", "funfolhavlsalario"},
    {"folhaidesconto", "folhaidesconto", ""},
    {"funfolhavlsalariofam", "folhaivlsalariofam", "funfolhavlsalariofam"},
    {"funfolhavlgratificacao", "folhaivlgratificacao", "funfolhavlgratificacao"},
    {"funfolhavlquinquenio", "folhaivlquinquenio", "funfolhavlquinquenio"},
    {"funfolhapercinsalubridade", "folhaipercinsalubridade", "funfolhapercinsalubridade"},
    {"funfolhapercinss", "folhaipercinss", "funfolhapercinss"},
    {"funfolhapercvaletransp", "folhaipercvaletransp", "funfolhapercvaletransp"},
    {"funfolhapercvaleref", "folhaipercvaleref", "funfolhapercvaleref"},
    {"funfolhapercvalealim", "folhaipercvalealim", "funfolhapercvalealim"},
    {"funfolhavlmensalidsind", "folhaivlmensalidsind", "funfolhavlmensalidsind"},
    {"funfolhapercirrf", "folhaipercirrf", "funfolhapercirrf"},
    {"funfolhapercfgts", "folhaipercfgts", "funfolhapercfgts"},
    {"funfolhaajudacusto", "folhaiajudacusto", "funfolhaajudacusto"},
    {"adiantsalario", "folhaiadiantsalario", "sum(docv)"},
    {"adiantsalariocalculado", "sum(docv)", ""},
    {"folhaipercinssempregador", "folhaipercinssempregador", ""},
    {"folhaivlvaletranspempregador", "folhaivlvaletranspempregador", ""},
    {"folhaivlvalerefempregador", "folhaivlvalerefempregador", ""},
    {"folhaivlvalealimempregador", "folhaivlvalealimempregador", ""},
    {"folhaivlhoraextra", "folhaivlhoraextra", ""},
    {"folhaivlassiduidade", "folhaivlassiduidade", ""},
    {"folhaivladicionalnoturno", "folhaivladicionalnoturno", ""},
    {"folhaivlfalta", "folhaivlfalta", ""},
    {"folhaivldescansosemanalremunerado", "folhaivldescansosemanalremunerado", ""},
    {"folhaivlcomissao", "folhaivlcomissao", ""},
    {"folhaivldescirrf", "folhaivldescirrf", "funfolhavldescirrf"},
    {"folhaivldependirrf", "folhaivldependirrf", "funfolhavldependirrf"},
    {"folhaivlpensaoalimenticia", "folhaivlpensaoalimenticia", "funfolhaivlpensaoalimenticia"},
};

// Turns each table entry into one cast column and puts the shared from/where of the simple list
// behind them. The grouping is needed because some entries hold sum(docv).
QString MontaSQLFuncionariosFolhaCompleta()
{
    QStringList colunas{
        QStringLiteral("cast(case when folhaivalida = 'S' then 'X' else '' end as varchar(1)) "
                       "as chk"),
        QStringLiteral("funparcod, pardes, funcentrocustocod, funempparcod, folhaivalida, "
                       "folhaiobs, fungerarfolha")};
    // For INSS the entry becomes "cast(coalesce(folhaipercinss, funfolhapercinss, 0) as
    // numeric(14,4)) as funfolhapercinss".
    for (const TValorListaFolha &v : ValoresListaFolha) {
        QString valor = QLatin1String(v.item) + QStringLiteral(", ");
        if (*v.padrao)
            valor += QLatin1String(v.padrao) + QStringLiteral(", ");
        // coalesce skips only null, so a 0 saved in the payroll stays 0 and does not fall back to
        // the employee's default. The closing 0 keeps the column from being null.
        colunas << QStringLiteral("cast(coalesce(") + valor +
                       QStringLiteral("0) as numeric(14,4)) as ") + QLatin1String(v.nome);
    }
    // The keys of fun, par and folhai in the grouping let every column of the three be read.
    return QStringLiteral("select ") + colunas.join(QStringLiteral(", ")) + QStringLiteral(" ") +
           SQLOrigemFuncionariosFolha() +
           QStringLiteral("and fungerarfolha = 'S' "
                          "group by funparcod, parcod, folhaifolhacod, folhaifunparcod "
                          "order by funempparcod, pardes, funparcod");
}

} // namespace

// Built once during static initialisation. The order between source files is not fixed there, so
// another file's static initialiser must not rely on this text.
const QString SQLFuncionariosFolhaCompleta = MontaSQLFuncionariosFolhaCompleta();

// Position i feeds value i of the constructor: 0 is the salary, 11 the INSS rate, 20 the IRRF
// rate, 25 the absences. The names are aliases from ValoresListaFolha, so renaming one there
// requires the same change here.
const char *const CamposPoliticaFolhaCompleta[26] = {"funfolhavlsalario",
                                                     "funfolhavlsalariofam",
                                                     "funfolhavlgratificacao",
                                                     "funfolhavlquinquenio",
                                                     "funfolhaajudacusto",
                                                     "funfolhapercinsalubridade",
                                                     "folhaivlhoraextra",
                                                     "folhaivlassiduidade",
                                                     "folhaivladicionalnoturno",
                                                     "folhaivldescansosemanalremunerado",
                                                     "folhaivlcomissao",
                                                     "funfolhapercinss",
                                                     "funfolhapercvaletransp",
                                                     "funfolhapercvaleref",
                                                     "funfolhapercvalealim",
                                                     "folhaipercinssempregador",
                                                     "folhaivlvaletranspempregador",
                                                     "folhaivlvalerefempregador",
                                                     "folhaivlvalealimempregador",
                                                     "funfolhavlmensalidsind",
                                                     "funfolhapercirrf",
                                                     "funfolhapercfgts",
                                                     "folhaivldescirrf",
                                                     "folhaivldependirrf",
                                                     "folhaivlpensaoalimenticia",
                                                     "folhaivlfalta"};

// The reference to an array of exactly 26 makes another length fail to compile, but the meaning of
// each position is not checked.
TPoliticaFolhaPagamentoCompleta PoliticaFolhaCompleta(const double (&v)[26])
{
    return {v[0],  v[1],  v[2],  v[3],  v[4],  v[5],  v[6],  v[7],  v[8],
            v[9],  v[10], v[11], v[12], v[13], v[14], v[15], v[16], v[17],
            v[18], v[19], v[20], v[21], v[22], v[23], v[24], v[25]};
}

// Reads the row the dataset stands on and does not move it. The caller still has to pass that
// row's `adiantsalario` to SalarioLiquido().
TPoliticaFolhaPagamentoCompleta PoliticaDaLinhaFolhaCompleta(const TDataSet &lista)
{
    double valores[26];
    // Reading by name makes the order of the select's columns irrelevant; only the order of
    // CamposPoliticaFolhaCompleta counts.
    for (int i = 0; i < 26; ++i)
        valores[i] = lista.FieldByName(QLatin1String(CamposPoliticaFolhaCompleta[i])).AsFloat();
    return PoliticaFolhaCompleta(valores);
}
