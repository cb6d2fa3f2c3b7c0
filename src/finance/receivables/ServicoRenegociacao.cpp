/*
 * Replaces the ticked documents of one grid with the new documents typed in another, and keeps the
 * links to the same instalments. The work has two steps that the caller runs in order:
 * ValidaRenegociacao adds up both grids into totais_, compares them and asks the user, and Gravar
 * then reads the grids again and writes the result in one transaction. Gravar does not compare the
 * totals, so a save without the validation would accept sums that differ. Amounts are compared as
 * whole cents, and the rules given at construction switch individual checks and writes on or off.
 */
#include "finance/receivables/ServicoRenegociacao.h"

#include "core/data/ConsultaSQL.h"
#include "core/data/ControleTransacao.h"
#include "core/data/Sessao.h"
#include "core/forms/FormMens.h"
#include "finance/receivables/CreditoCliente.h"
#include "finance/receivables/DMCxmv.h"
#include "finance/receivables/DMDoc.h"
#include "platform/db/TDataSet.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "platform/rtl/MathUtils.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/Dialogs.h"

#include <QHash>
#include <QMap>

#include <utility>

namespace {

// Goes on both the "C" and the "D" credit entries, so the text alone does not tell a grant from a
// use.
const QString TextoCreditoRenegociacao = QStringLiteral("LANÇAMENTO EFETUADO NA RENEGOCIAÇÃO");

// The columns of a new document written by the save, as the new-document grid holds them.
const QStringList &ColunasNovoDocumento()
{
    // Each name is both a field looked up in the grid and a column placed in the text of the
    // insert, so it must match the doc table exactly. The key doccod and the company docempparcod
    // are absent because Gravar adds them itself; listing doccod here would name it twice in the
    // insert.
    static const QStringList colunas{
        QStringLiteral("doctipo"),         QStringLiteral("docsta"),
        QStringLiteral("docdvenc"),        QStringLiteral("docv"),
        QStringLiteral("docdesc"),         QStringLiteral("docjuros"),
        QStringLiteral("doctccod"),        QStringLiteral("docnum"),
        QStringLiteral("docbancod"),       QStringLiteral("docag"),
        QStringLiteral("doccc"),           QStringLiteral("docdlan"),
        QStringLiteral("docdevparcod"),    QStringLiteral("docdpag"),
        QStringLiteral("docdbai"),         QStringLiteral("docdsta"),
        QStringLiteral("docdvenco"),       QStringLiteral("docfunparcod"),
        QStringLiteral("docrcaparcod"),    QStringLiteral("docnn"),
        QStringLiteral("docdescb"),        QStringLiteral("docjurosb"),
        QStringLiteral("doc_cart_codigo"), QStringLiteral("doc_d_competencia"),
        QStringLiteral("doc_notafiscal"),  QStringLiteral("doc_conta_id"),
        QStringLiteral("doc_cc_id"),       QStringLiteral("doc_arq_remessa"),
        QStringLiteral("docobsbol"),       QStringLiteral("doclanccredcli"),
        QStringLiteral("docbaicredcli"),   QStringLiteral("docobs"),
        QStringLiteral("docdemi"),         QStringLiteral("docparc"),
        QStringLiteral("docdonocxcod"),    QStringLiteral("docdonousuparcod"),
        QStringLiteral("docdonodt"),       QStringLiteral("doccarcod"),
        QStringLiteral("docrenparcod"),
    };
    return colunas;
}

// Rounds instead of cutting, because a decimal amount is rarely exact in a double: 19.99 * 100
// gives 1998.9999999999998, which must become 1999 and not 1998. Sums and comparisons of the
// result are then exact.
qint64 Centavos(double valor)
{
    return qRound64(valor * 100);
}

// A grid without the column counts as zero, so the same sums work for grids that carry fewer
// amounts. It reads the current row.
qint64 CentavosCampo(TDataSet &d, const char *nome)
{
    TField *campo = d.FindField(QString::fromLatin1(nome));
    return campo ? Centavos(campo->AsFloat()) : 0;
}

// Takes hundredths of any unit: VerificaMargem also passes percentages through it, where 250
// stands for 2.50.
QString Reais(qint64 centavos)
{
    return FormatFloat(QStringLiteral("#,##0.00"), double(centavos) / 100);
}

// Looks at the current row, so the caller moves the cursor first. Spaces around the mark are
// ignored, but a lower-case "x" does not count as ticked.
bool Marcado(TDataSet &d)
{
    return d.FieldByName(QStringLiteral("check")).AsString().trimmed() == QStringLiteral("X");
}

// The values of one new document as the save writes them.
class TLinhaNova
{
public:
    // A list keeps the order in which columns were added, and the insert in Gravar numbers its
    // parameters by that order. Each name may appear once, since a column named twice makes the
    // insert fail.
    QList<QPair<QString, Variant>> Colunas;

    // The name is compared exactly, including case. A missing column gives an unset value, which
    // the typed readers below turn into zero or empty text.
    Variant Valor(const QString &nome) const
    {
        for (const auto &c : Colunas)
            if (c.first == nome)
                return c.second;
        return Variant();
    }
    // Overwrites an existing column in its place and appends a new one at the end, which keeps
    // names unique.
    void Define(const QString &nome, const Variant &valor)
    {
        for (auto &c : Colunas)
            if (c.first == nome) {
                c.second = valor;
                return;
            }
        Colunas.append({nome, valor});
    }
    // Null and unset are caught before the conversion, so an amount left blank in the grid counts
    // as zero.
    double Numero(const QString &nome) const
    {
        const Variant v = Valor(nome);
        return VarIsNull(v) || VarIsEmpty(v) ? 0 : v.AsFloat();
    }
    int Inteiro(const QString &nome) const
    {
        const Variant v = Valor(nome);
        return VarIsNull(v) || VarIsEmpty(v) ? 0 : v.AsInteger();
    }
    QString Texto(const QString &nome) const
    {
        const Variant v = Valor(nome);
        return VarIsNull(v) || VarIsEmpty(v) ? QString() : v.AsString();
    }
};

// The collection type's flags the save reads.
struct TFlagsCobranca
{
    // The new document is saved as "BA" with its payment and settlement dates filled in.
    bool Baixa = false;   // tcbaidoc
    // Gives the status "EX", but just when Baixa is false, because Gravar tests Baixa first.
    bool Cancela = false; // tccancdoc
    // Together with Baixa it makes Gravar look up the movement type. LancaMovimentoCaixa reads the
    // column again for itself.
    bool LancaCx = false; // tclancx
};

// Reads each collection type once per cache. Gravar keeps one cache for the whole save, so the
// check before the transaction and the write inside it use the same flags.
TFlagsCobranca FlagsCobranca(int tipo, QHash<int, TFlagsCobranca> &cache)
{
    if (cache.contains(tipo))
        return cache.value(tipo);
    const Variant r = RetornaValorSQL(QStringLiteral("select coalesce(tcbaidoc, 'N'), "
                                                     "coalesce(tccancdoc, 'N'), coalesce(tclancx, "
                                                     "'N') from tc where tccod = :0"),
                                      Variant(tipo));
    TFlagsCobranca f;
    // A result that is not an array leaves the three flags false, and that answer is cached too.
    // Such a type neither settles, cancels nor posts cash.
    if (VarIsArray(r)) {
        f.Baixa = r[0].AsString() == QStringLiteral("S");
        f.Cancela = r[1].AsString() == QStringLiteral("S");
        f.LancaCx = r[2].AsString() == QStringLiteral("S");
    }
    cache.insert(tipo, f);
    return f;
}

} // namespace

TServicoRenegociacao::TServicoRenegociacao(TDataSet &documentos, TDataSet &novos,
                                           TRegrasRenegociacao regras)
    : documentos_(documentos), novos_(novos), regras_(std::move(regras))
{
}

// Gives the percentage in hundredths, so 250 means 2.50%. A tie goes to the even neighbour: 1 over
// 800 is 12.5 and gives 12, while 3 over 800 is 37.5 and gives 38.
qint64 TServicoRenegociacao::PercentualCentesimos(qint64 diferenca, qint64 base)
{
    // Avoids the division by zero and answers 100.00%. VerificaMargem does not rely on this value
    // to refuse, as it tests the zero total separately.
    if (base == 0)
        return 10000;
    // diferenca * 10000 / base, halves to even, in integers.
    const qint64 numerador = diferenca * 10000;
    qint64 q = numerador / base;
    // C++ division cuts toward zero and the remainder takes the sign of the numerator, so the tie
    // test below works on absolute values.
    const qint64 resto = numerador % base;
    const qint64 dobro = 2 * (resto < 0 ? -resto : resto);
    const qint64 divisor = base < 0 ? -base : base;
    // The sign comes from the operands because q may be 0 and then shows none. With -70000 over
    // 40000, q is -1, the doubled remainder 60000 exceeds 40000, and q moves away from zero to -2.
    const bool positivo = (numerador < 0) == (base < 0);
    if (dobro > divisor || (dobro == divisor && q % 2 != 0))
        q += positivo ? 1 : -1;
    return q;
}

// Returns the codes in grid order, or an empty list when nothing is ticked. The cursor is put back
// afterwards, so the user's current row does not change.
QList<int> TServicoRenegociacao::CodigosMarcados()
{
    QList<int> codigos;
    const TBookmark marca = documentos_.Bookmark();
    // Keeps the screen from following the scan row by row. It must be paired with EnableControls
    // on the way out, so the loop has no early return.
    documentos_.DisableControls();
    for (documentos_.First(); !documentos_.Eof(); documentos_.Next())
        if (Marcado(documentos_))
            codigos << documentos_.FieldByName(QStringLiteral("doccod")).AsInteger();
    if (documentos_.BookmarkValid(marca))
        documentos_.GotoBookmark(marca);
    documentos_.EnableControls();
    return codigos;
}

// Checks the new rows and, in the same pass, adds them to the new totals in totais_. The caller
// must zero the totals first, and after a refusal they hold just the rows before the refused one.
bool TServicoRenegociacao::ValidaCamposNovos()
{
    for (novos_.First(); !novos_.Eof(); novos_.Next()) {
        // The document kind of the row's collection type decides which fields must be filled; a
        // kind outside the list below demands none.
        const QString tipoDoc =
            RetornaValorSQL(QStringLiteral("select tctdoc from tc where tccod=:0"),
                            novos_.FieldByName(QStringLiteral("doctccod")).Value())
                .AsString()
                .trimmed();
        QList<QPair<const char *, const char *>> exigidos;
        if (QStringList({QStringLiteral("CH"), QStringLiteral("DP"), QStringLiteral("NP"),
                         QStringLiteral("BO")})
                .contains(tipoDoc))
            exigidos << qMakePair("docnum", "Informe o Documento.");
        // "CH" is in the list above as well, so it needs the number plus these three fields. The
        // order here is the order in which the user is told of gaps.
        if (tipoDoc == QStringLiteral("CH"))
            exigidos << qMakePair("docbancod", "Informe o Banco.")
                     << qMakePair("docag", "Informe a Agência.")
                     << qMakePair("doccc", "Informe a Conta Corrente.");
        // Stops at the first empty field, so the user sees one message at a time; spaces alone
        // count as empty.
        for (const auto &[nome, mensagem] : exigidos) {
            TField &campo = novos_.FieldByName(QString::fromLatin1(nome));
            if (!campo.AsString().trimmed().isEmpty())
                continue;
            MostraMensagem(QString::fromUtf8(mensagem), MENS_ADVERTENCIA);
            // The row must be in edit state before its fields can be cleared. A refused row loses
            // both credit amounts and stays the current one, with the focus on the field to fill
            // in.
            novos_.Edit();
            novos_.FieldByName(QStringLiteral("doclanccredcli")).Clear();
            novos_.FieldByName(QStringLiteral("docbaicredcli")).Clear();
            campo.FocusControl();
            novos_.Post();
            return false;
        }
        const qint64 valor = CentavosCampo(novos_, "docv");
        const qint64 lancado = CentavosCampo(novos_, "doclanccredcli");
        const qint64 baixado = CentavosCampo(novos_, "docbaicredcli");
        // Discount is added back and interest taken off, which gives the net amount; credit
        // granted is subtracted and credit used is added in both totals. With value 100.00,
        // discount 5.00, interest 2.00, granted 10.00 and used 3.00, the net is 96.00 and the
        // gross 93.00.
        totais_.LiquidoNovo += valor + CentavosCampo(novos_, "docdesc") -
                               CentavosCampo(novos_, "docjuros") - lancado + baixado;
        totais_.BrutoNovo += valor - lancado + baixado;
    }
    return true;
}

// Compares the change in the gross total with the logged user's own limit, one limit for discount
// and another for interest. The caller picks the direction so that the difference is positive.
// From 1000.00 to 975.00 is 250 hundredths, and a limit of 2.5% still accepts it because the limit
// is inclusive.
bool TServicoRenegociacao::VerificaMargem(bool desconto)
{
    const qint64 antigo = totais_.BrutoAntigo;
    const qint64 novo = totais_.BrutoNovo;
    const qint64 percentual =
        PercentualCentesimos(desconto ? antigo - novo : novo - antigo, antigo);
    // A column name cannot be an SQL parameter, so it is joined into the text; it is one of two
    // fixed names and holds no user input.
    const QString coluna =
        desconto ? QStringLiteral("usu_ren_ef_desc") : QStringLiteral("usu_ren_ef_juros");
    const double permitido = RetornaValorSQL(QStringLiteral("select ") + coluna +
                                                 QStringLiteral(" from usu where usufunparcod =:0"),
                                             Variant(Sessao.CodigoUsuario))
                                 .AsFloat();
    // Brings the limit to the same hundredths as the percentage, so that equal values compare as
    // equal.
    const qint64 permitidoCentesimos = Round(permitido * 100);
    // Without old gross total every change is outside the allowance.
    if (antigo != 0 && permitidoCentesimos >= percentual)
        return true;
    MostraMensagem(
        QStringLiteral("O percentual total de diferença entre as somas dos documentos está fora do "
                       "intervalo permitido.\r\nTotal bruto nas Contas Antigas : ") +
            Reais(antigo) + QStringLiteral("\r\n") +
            QStringLiteral("  Total bruto nas Contas Novas : ") + Reais(novo) +
            QStringLiteral("\r\n") +
            (desconto ? QStringLiteral("                   Perc. desc. : ")
                      : QStringLiteral("                  Perc. juros. : ")) +
            Reais(percentual) + QStringLiteral("\r\n") +
            (desconto ? QStringLiteral("         Perc. desc. permitido : ")
                      : QStringLiteral("        Perc. juros. permitido : ")) +
            Reais(permitidoCentesimos),
        MENS_INFORMACAO);
    return false;
}

// Returns true when the checks pass and the user agrees. Messages are shown here, so the caller
// has none to add after a false.
bool TServicoRenegociacao::ValidaRenegociacao()
{
    // Without this reset a second attempt would add its amounts to those of the first.
    totais_ = TTotais{};
    if (!ValidaCamposNovos())
        return false;
    const TBookmark marca = documentos_.Bookmark();
    documentos_.DisableControls();
    for (documentos_.First(); !documentos_.Eof(); documentos_.Next()) {
        if (!Marcado(documentos_))
            continue;
        ++totais_.Quantidade;
        const qint64 valor = CentavosCampo(documentos_, "docv");
        // The same net formula as for the new rows, without the credit amounts, which belong to
        // the new documents alone.
        totais_.LiquidoAntigo +=
            valor + CentavosCampo(documentos_, "docdesc") - CentavosCampo(documentos_, "docjuros");
        totais_.BrutoAntigo += valor;
    }
    if (documentos_.BookmarkValid(marca))
        documentos_.GotoBookmark(marca);
    documentos_.EnableControls();

    if (totais_.LiquidoAntigo == 0) {
        MostraMensagem(QStringLiteral("Selecione ao menos um documento."), MENS_INFORMACAO);
        return false;
    }
    if (novos_.IsEmpty()) {
        MostraMensagem(QStringLiteral("Informe ao menos um documento."), MENS_INFORMACAO);
        return false;
    }
    // A text in the rules selects the short path: the net totals must match, and the user's
    // margins and the bank file warning are skipped.
    if (!regras_.TextoTotaisDiferentes.isEmpty()) {
        if (totais_.LiquidoNovo != totais_.LiquidoAntigo) {
            MostraMensagem(regras_.TextoTotaisDiferentes, MENS_INFORMACAO);
            return false;
        }
        return ConfirmaQuantidade();
    }
    if (totais_.LiquidoNovo != totais_.LiquidoAntigo) {
        MostraMensagem(
            QStringLiteral("Soma total líquida das parcelas não confere com a soma total líquida "
                           "dos documentos lançados.\r\nTotal líquido nas Contas Antigas : ") +
                Reais(totais_.LiquidoAntigo) + QStringLiteral("\r\n") +
                QStringLiteral("Total líquido nas Contas Geradas : ") + Reais(totais_.LiquidoNovo) +
                QStringLiteral("\r\n") +
                QStringLiteral("Todo e qualquer valor adicionado ou retirado do documento deve ser "
                               "discriminado em desconto/juros e/ou na baixa/lançamento de "
                               "crédito."),
            MENS_INFORMACAO);
        return false;
    }
    // The net totals are equal by now, so a gross difference is one moved into discount, interest
    // or credit. An old 100.00 replaced by 95.00 with a 5.00 discount nets the same, but is a
    // 5.00% discount that the user must be allowed to give.
    if (totais_.BrutoNovo < totais_.BrutoAntigo && !VerificaMargem(true))
        return false;
    if (totais_.BrutoNovo > totais_.BrutoAntigo && !VerificaMargem(false))
        return false;
    // The questions come after the checks, so the user is not asked to confirm something that
    // would then be refused.
    if (!ConfirmaRemessa())
        return false;
    return ConfirmaQuantidade();
}

// An answer other than yes stops the renegotiation, and that includes closing the question without
// choosing.
bool TServicoRenegociacao::ConfirmaQuantidade()
{
    return MostraMensagem(QStringLiteral("Número de documentos a renegociar: ") +
                              QString::number(totais_.Quantidade) +
                              QStringLiteral(". Prosseguir renegociação?"),
                          MENS_CONFIRMACAO) == mrYes;
}

// Asks a single question that lists the ticked documents carrying a remittance file. With none of
// them it returns true without showing anything.
bool TServicoRenegociacao::ConfirmaRemessa()
{
    QString lista;
    const TBookmark marca = documentos_.Bookmark();
    documentos_.DisableControls();
    for (documentos_.First(); !documentos_.Eof(); documentos_.Next()) {
        const QString remessa =
            documentos_.FieldByName(QStringLiteral("doc_arq_remessa")).AsString().trimmed();
        if (!Marcado(documentos_) || remessa.isEmpty())
            continue;
        lista += QStringLiteral("\r\nNota Fiscal: ") +
                 documentos_.FieldByName(QStringLiteral("doc_notafiscal")).AsString() +
                 QStringLiteral("\r\nValor: ") +
                 FormatFloat(QStringLiteral("#,##0.00"),
                             documentos_.FieldByName(QStringLiteral("docv")).AsFloat()) +
                 QStringLiteral("\r\nRemessa: ") + remessa + QStringLiteral("\r\n");
    }
    if (documentos_.BookmarkValid(marca))
        documentos_.GotoBookmark(marca);
    documentos_.EnableControls();
    if (lista.isEmpty())
        return true;
    return MostraMensagem(
               QStringLiteral("Alguns títulos marcados para renegociação já foram enviados para o "
                              "banco através da remessa.\r\nA renegociação desses títulos pode "
                              "causar extravios e/ou cobranças indevidas.\r\nTem certeza que "
                              "deseja prosseguir com a renegociação?\r\n") +
                   lista,
               MENS_CONFIRMACAO) == mrYes;
}

// A status other than "LA" gets an "LA" row first, so the history of each new document starts with
// its launch: "BA" writes "LA" and then "BA". Both rows carry the same time, so the time alone
// cannot order them.
void TServicoRenegociacao::GravaHistoricoDoc(int empresa, int documento, const QString &status,
                                             const QDateTime &quando)
{
    QStringList situacoes;
    if (status != QStringLiteral("LA"))
        situacoes << QStringLiteral("LA");
    situacoes << status;
    for (const QString &s : situacoes)
        ExecutaSQL(QStringLiteral("insert into docs (docsdocempparcod,docsdoccod,docsdocsta,docsd,"
                                  "docsfunparcod) values (:0,:1,:2,:3,:4)"),
                   VarArrayOf({Variant(empresa), Variant(documento), Variant(s), Variant(quando),
                               Variant(Sessao.CodigoUsuario)}));
}

// Returns 0 and writes nothing when the collection type does not post to cash. Otherwise it posts
// the movement and writes its code on the document, so the doc row must exist before the call.
int TServicoRenegociacao::LancaMovimentoCaixa(int caixa, int tipoMovimento, const QString &natureza,
                                              int documento,
                                              const QList<QPair<QString, Variant>> &colunas,
                                              const QDateTime &agora)
{
    // Wraps the plain column list again to get the readers that handle null.
    TLinhaNova linha;
    linha.Colunas = colunas;
    if (RetornaValorSQL(QStringLiteral("Select tclancx from tc where tccod = :0"),
                        linha.Valor(QStringLiteral("doctccod")))
            .AsString() != QStringLiteral("S"))
        return 0;
    TDMCxmv::TNovoMovimento m;
    m.Empresa = Sessao.CodigoEmpresa;
    m.Caixa = caixa;
    m.TipoMovimento = tipoMovimento;
    m.Tipo = natureza;
    m.Status = QStringLiteral("B");
    m.Valor = linha.Numero(QStringLiteral("docv"));
    m.NumeroDocumento = linha.Texto(QStringLiteral("docnum"));
    m.DataConciliacao = agora;
    m.DataLancamento = agora;
    m.Conta = linha.Inteiro(QStringLiteral("doc_conta_id"));
    m.CentroCusto = linha.Valor(QStringLiteral("doc_cc_id"));
    m.Documento = Variant(documento);
    m.TipoCobranca = linha.Valor(QStringLiteral("doctccod"));
    m.ObservacaoHistorico = QStringLiteral("Movimento referente a Renegociacao de Titulo.");
    const int codigo = TDMCxmv::Lanca(m);
    ExecutaSQL(QStringLiteral("update doc set doccxmvcod =:0  where doccod =:1"),
               VarArrayOf({Variant(codigo), Variant(documento)}));
    return codigo;
}

// Collects the grids and makes the refusals that need no lock, then opens the transaction, checks
// again under lock and writes. Refusals are thrown as TExcecaoRenegociacao, before the final
// Confirmar is reached. Both grid cursors end past the last row.
void TServicoRenegociacao::Gravar(int caixa, const QDateTime &agora)
{
    // The rows as the user typed them; the save prepares its copies.
    QList<TLinhaNova> linhas;
    QMap<int, qint64> creditoUsado;
    QList<int> clientes;
    for (novos_.First(); !novos_.Eof(); novos_.Next()) {
        TLinhaNova linha;
        // A column the grid lacks is left out of the insert, so the database fills it with its
        // default instead of an explicit null.
        for (const QString &nome : ColunasNovoDocumento())
            if (TField *campo = novos_.FindField(nome))
                linha.Colunas.append({nome, campo->Value()});
        linha.Define(QStringLiteral("docempparcod"),
                     novos_.FieldByName(QStringLiteral("docempparcod")).Value());
        const int parceiro = linha.Inteiro(QStringLiteral("docdevparcod"));
        // A client that just receives credit is listed too, so that it is locked, but adds 0 to
        // the amount used. Several rows of one client add up: uses of 30.00 and 50.00 are checked
        // as 80.00 against one balance.
        if (regras_.MoveCredito && (Centavos(linha.Numero(QStringLiteral("docbaicredcli"))) > 0 ||
                                    Centavos(linha.Numero(QStringLiteral("doclanccredcli"))) > 0)) {
            clientes << parceiro;
            creditoUsado[parceiro] +=
                qMax<qint64>(0, Centavos(linha.Numero(QStringLiteral("docbaicredcli"))));
        }
        linhas << linha;
    }
    // The observation of the last ticked document, in list order.
    QString observacaoPadrao;
    QList<QPair<int, int>> marcados; // company, code
    for (documentos_.First(); !documentos_.Eof(); documentos_.Next())
        if (Marcado(documentos_)) {
            // Each ticked row overwrites the one before. The text fills new documents whose own
            // observation is blank.
            observacaoPadrao = documentos_.FieldByName(QStringLiteral("docobs")).AsString();
            marcados << qMakePair(
                documentos_.FieldByName(QStringLiteral("docempparcod")).AsInteger(),
                documentos_.FieldByName(QStringLiteral("doccod")).AsInteger());
        }

    if (regras_.RecusaValorEConta)
        for (const TLinhaNova &linha : linhas) {
            if (!(Centavos(linha.Numero(QStringLiteral("docv"))) > 0))
                throw TExcecaoRenegociacao(
                    QStringLiteral("Não é possivel realizar um lançamento com valor R$0,00."),
                    MENS_INFORMACAO);
            if (linha.Inteiro(QStringLiteral("doc_conta_id")) == 0)
                throw TExcecaoRenegociacao(
                    QStringLiteral("Selecione uma conta para o documento renegociado."),
                    MENS_INFORMACAO);
        }
    QHash<int, TFlagsCobranca> cobrancas;
    int tipoMovimento = 0;
    for (const TLinhaNova &linha : linhas) {
        const TFlagsCobranca f =
            FlagsCobranca(linha.Inteiro(QStringLiteral("doctccod")), cobrancas);
        // Stays 0 when no row both settles and posts, and the account lookup below is then skipped
        // as well.
        if (f.Baixa && f.LancaCx && tipoMovimento == 0)
            tipoMovimento = TDMDoc::TipoMovimentoPelaSigla(QStringLiteral("RN"));
    }
    // The account of the movements, when the rules name one and a movement is due.
    int contaMovimento = 0;
    if (tipoMovimento != 0 && !regras_.ContaMovimento.isEmpty()) {
        contaMovimento =
            RetornaValorSQL(QStringLiteral("select conta_id from conta where conta_descricao = :0 "
                                           "order by conta_id limit 1"),
                            Variant(regras_.ContaMovimento))
                .AsInteger();
        if (contaMovimento <= 0)
            throw TExcecaoRenegociacao(QStringLiteral("É necessário configurar uma conta '") +
                                           regras_.ContaMovimento + QStringLiteral("' "),
                                       MENS_INFORMACAO);
    }

    TEscopoTransacao transacao(this);
    // Clients first, then the titles' instalments and the documents: the program's lock order.
    if (!clientes.isEmpty()) {
        // The balances are read under the lock, so another save cannot spend them in between.
        // Credit granted by this same save does not count: granting 20.00 and using 20.00 on a
        // zero balance is refused.
        const QHash<int, double> saldos = TravaCreditoClientes(clientes);
        for (auto c = creditoUsado.cbegin(); c != creditoUsado.cend(); ++c)
            if (c.value() > Centavos(saldos.value(c.key(), 0)))
                throw TExcecaoRenegociacao(
                    QStringLiteral("Crédito insuficiente para esse cliente."), MENS_ADVERTENCIA);
    }
    QList<int> codigos;
    for (const auto &m : marcados)
        codigos << m.second;
    // The grid may be out of date by now, so the decision rests on the state read here and not on
    // the status shown on screen.
    const auto situacao = TDMDoc::TravaDocumentos(codigos);
    for (const int codigo : codigos) {
        const TDMDoc::TSituacaoDocumento s = situacao.value(codigo);
        // A code missing from the result is refused like a settled one; without a number to show,
        // the message names its code.
        if (!situacao.contains(codigo) || regras_.StatusRecusados.contains(s.Status) || s.Baixado)
            throw TExcecaoRenegociacao(
                QStringLiteral("O Documento: ") +
                    (s.Numero.isEmpty() ? QString::number(codigo) : s.Numero) +
                    QStringLiteral(" está com a situação ") + s.Status +
                    QStringLiteral(" e não pode ser renegociado."),
                MENS_ADVERTENCIA);
    }

    // S5, S7: the ticked documents closed.
    if (!codigos.isEmpty()) {
        QStringList lista;
        for (const int c : codigos)
            lista << QString::number(c);
        // One statement closes the whole set through an array parameter: codes 12 and 15 are sent
        // as {12,15}.
        ExecutaSQL(
            QStringLiteral("update doc set docsta = 'RN', docdsta = :0 where doccod = "
                           "any(cast(:1 as integer[]))"),
            VarArrayOf({Variant(DataHoraServidor()), Variant(u'{' + lista.join(u',') + u'}')}));
    }

    // S6, S7: the new documents.
    QList<QPair<int, QString>> gravados; // code, status
    // The rows are changed in place, and the loop over gravados further down uses them again. That
    // loop therefore sees the final status, dates and value.
    for (TLinhaNova &linha : linhas) {
        // The key is taken before the insert because the credit entries, the history and the
        // instalment links refer to it.
        const int codigo = RetornaValorSQL(QStringLiteral("select nextval('seq_doc')")).AsInteger();
        linha.Define(QStringLiteral("docdlan"), Variant(agora));
        linha.Define(QStringLiteral("docdsta"), Variant(agora));
        linha.Define(QStringLiteral("docdvenco"), linha.Valor(QStringLiteral("docdvenc")));
        linha.Define(QStringLiteral("docdonocxcod"), Variant(caixa));
        linha.Define(QStringLiteral("docdonousuparcod"), Variant(Sessao.CodigoUsuario));
        linha.Define(QStringLiteral("docdonodt"), Variant(agora));
        const TFlagsCobranca f =
            FlagsCobranca(linha.Inteiro(QStringLiteral("doctccod")), cobrancas);
        QString status = linha.Texto(QStringLiteral("docsta")).trimmed();
        if (status.isEmpty())
            status = QStringLiteral("LA");
        // Settling wins over cancelling when a type has both flags, and either one replaces the
        // typed status. With neither, the typed status stays, or "LA" if it was blank.
        if (f.Baixa) {
            linha.Define(QStringLiteral("docdpag"), Variant(agora));
            linha.Define(QStringLiteral("docdbai"), Variant(agora));
            status = QStringLiteral("BA");
        } else if (f.Cancela) {
            status = QStringLiteral("EX");
        }
        linha.Define(QStringLiteral("docsta"), Variant(status));
        if (regras_.EsvaziaNossoNumeroBoleto &&
            RetornaValorSQL(QStringLiteral("select tctdoc from tc where tccod = :0"),
                            linha.Valor(QStringLiteral("doctccod")))
                    .AsString()
                    .trimmed() == QStringLiteral("BO"))
            linha.Define(QStringLiteral("docnn"), Variant::Null());
        if (linha.Texto(QStringLiteral("docobs")).trimmed().isEmpty())
            linha.Define(QStringLiteral("docobs"), Variant(observacaoPadrao));
        // Stores the net amount as the value: 100.00 with 5.00 discount and 2.00 interest becomes
        // 103.00. A cash movement posted later takes this changed value, since it reads the same
        // row.
        if (regras_.ValorLiquido)
            linha.Define(QStringLiteral("docv"),
                         Variant(double(Centavos(linha.Numero(QStringLiteral("docv"))) +
                                        Centavos(linha.Numero(QStringLiteral("docdesc"))) -
                                        Centavos(linha.Numero(QStringLiteral("docjuros")))) /
                                 100));

        QStringList colunas{QStringLiteral("doccod")};
        QStringList parametros{QStringLiteral(":0")};
        QList<Variant> valores{Variant(codigo)};
        for (const auto &[coluna, valor] : std::as_const(linha.Colunas)) {
            // The placeholder number is the size of colunas before the append. As doccod already
            // holds :0, the first column gets :1; swapping these lines would shift each number by
            // one.
            parametros << QLatin1Char(':') + QString::number(colunas.size());
            colunas << coluna;
            valores << valor;
        }
        ExecutaSQL(QStringLiteral("insert into doc (") + colunas.join(QLatin1Char(',')) +
                       QStringLiteral(") values (") + parametros.join(QLatin1Char(',')) +
                       QLatin1Char(')'),
                   VarArrayOf(valores));

        // Comes after the insert because the entries name the new document. The test is in cents,
        // so an amount that rounds to zero creates no entry.
        if (regras_.MoveCredito) {
            const int parceiro = linha.Inteiro(QStringLiteral("docdevparcod"));
            const double lancado = linha.Numero(QStringLiteral("doclanccredcli"));
            const double baixado = linha.Numero(QStringLiteral("docbaicredcli"));
            if (Centavos(lancado) > 0)
                LancaCreditoCliente(parceiro, QStringLiteral("C"), lancado,
                                    TextoCreditoRenegociacao, Variant(codigo), agora);
            if (Centavos(baixado) > 0)
                LancaCreditoCliente(parceiro, QStringLiteral("D"), baixado,
                                    TextoCreditoRenegociacao, Variant(codigo), agora);
        }
        gravados << qMakePair(codigo, status);
    }

    // S8: the history of the ticked documents.
    for (const auto &m : std::as_const(marcados))
        ExecutaSQL(QStringLiteral("insert into docs (docsdocempparcod,docsdoccod,docsdocsta,docsd,"
                                  "docsfunparcod) values (:0,:1,'RN',:2,:3)"),
                   VarArrayOf({Variant(m.first), Variant(m.second), Variant(agora),
                               Variant(Sessao.CodigoUsuario)}));

    // S9: the instalment links of the old documents.
    QStringList lista{QStringLiteral("0")};
    // The list already starts with "0", so the array has an element even when nothing is ticked.
    for (const int c : codigos)
        lista << QString::number(c);
    // The grouping drops repeats: two old documents on the same instalment give one row here, and
    // so one link per new document. The old links stay in place.
    const std::unique_ptr<TQuery> vinculos = AbreConsultaSQL(
        QStringLiteral("select cdecprpgcprempparcod,cdecprpgcprcod,cdecprpgcod from cde where "
                       "cdedoccod = any(cast(:0 as integer[])) and cdecprpgcprempparcod = :1 "
                       "group by cdecprpgcprempparcod,cdecprpgcprcod,cdecprpgcod order by "
                       "cdecprpgcprempparcod,cdecprpgcprcod,cdecprpgcod"),
        VarArrayOf({Variant(u'{' + lista.join(u',') + u'}'), Variant(Sessao.CodigoEmpresa)}));

    // S10: movement, history and links of each new document.
    for (int i = 0; i < gravados.size(); ++i) {
        // gravados was filled in the order of linhas, so the same index gives the code and the row
        // of one document. Skipping a row in the loop above would break this pairing.
        const int codigo = gravados[i].first;
        const QString &status = gravados[i].second;
        const TLinhaNova &linha = linhas[i];
        if (status == QStringLiteral("BA")) {
            // A copy, so the account from the rules goes on the cash movement while the document
            // keeps the account typed for it.
            TLinhaNova movimento = linha;
            if (contaMovimento > 0)
                movimento.Define(QStringLiteral("doc_conta_id"), Variant(contaMovimento));
            LancaMovimentoCaixa(caixa, tipoMovimento, regras_.NaturezaMovimento, codigo,
                                movimento.Colunas, agora);
        }
        GravaHistoricoDoc(linha.Inteiro(QStringLiteral("docempparcod")), codigo, status, agora);
        // Rewinds the same result for each new document, which links it to every instalment found:
        // two instalments and three new documents give six rows.
        for (vinculos->First(); !vinculos->Eof(); vinculos->Next())
            ExecutaSQL(QStringLiteral("insert into cde (cdecprpgcprempparcod,cdecprpgcprcod,"
                                      "cdecprpgcod,cdedoccod) values (:0,:1,:2,:3)"),
                       VarArrayOf({vinculos->Fields(0).Value(), vinculos->Fields(1).Value(),
                                   vinculos->Fields(2).Value(), Variant(codigo)}));
    }
    // Must stay the last step, so that closing the old documents and creating the new ones take
    // effect together.
    transacao.Confirmar();
}
