/*
 * Holds the rules of a title's instalments and of its split among cost centres, from typing to
 * cancelling. The two classes hang handlers on the datasets they are given, so new rows take the
 * title's key and posted rows are stamped or checked wherever the post comes from. An instalment
 * goes from the entry edits through validation into the dataset and is then renumbered, while the
 * split is edited in its grid, where percentage and value follow each other. The free functions
 * check the finished set of instalments, look for an identical title in the database, and cancel a
 * title with its documents in one transaction.
 */
#include "finance/receivables/ParcelasTitulo.h"

#include "core/controls/UtilTela.h"
#include "core/data/ConsultaSQL.h"
#include "core/data/ControleTransacao.h"
#include "core/data/Sessao.h"
#include "core/forms/FormMens.h"
#include "core/listings/BuscaCodigo.h"
#include "core/listings/Listagens.h"
#include "core/text/Texto.h"
#include "core/text/Valores.h"
#include "core/validation/Excecoes.h"
#include "core/validation/ValidacoesTela.h"
#include "finance/receivables/DMDoc.h"
#include "platform/db/TCommandBatch.h"
#include "platform/db/TDataSet.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/Edit.h"
#include "platform/ui/Label.h"
#include "platform/ui/MaskEdit.h"

#include <QSet>

#include <memory>
#include <utility>

namespace {

TField &CampoTitulo(TDataSource *fonte, const char *nome)
{
    return fonte->DataSet()->FieldByName(QString::fromLatin1(nome));
}

bool EmEdicaoFonte(TDataSource *fonte)
{
    const TDataSetState estado = fonte->DataSet()->State();
    return estado == dsInsert || estado == dsEdit;
}

QString HojeTexto()
{
    return DataHoraServidor().date().toString(QStringLiteral("dd/MM/yyyy"));
}

} // namespace

void VerificaTotalParcelas(TDataSet &parcelas, TField &total)
{
    qint64 centavos = 0;
    for (parcelas.First(); !parcelas.Eof(); parcelas.Next())
        centavos += qRound64(parcelas.FieldByName(QStringLiteral("cprpgv")).AsFloat() * 100);
    // Compared as amounts in cents, not as formatted texts.
    if (centavos != qRound64(total.AsFloat() * 100))
        throw TExcecaoDataSet(
            QStringLiteral("Valor total da conta não confere com o valor total das parcelas."),
            true, &total);
}

// The order of the rows does not matter, just the set of numbers. With as many rows as numbers
// from 1 to the count, a gap or a repeat leaves one number out: rows 1, 2, 2 count three and 3 is
// missing, and rows 1, 3 count two and 2 is missing. An empty dataset passes.
void VerificaOrdemParcelas(TDataSet &parcelas)
{
    QSet<int> numeros;
    for (parcelas.First(); !parcelas.Eof(); parcelas.Next())
        numeros.insert(parcelas.FieldByName(QStringLiteral("cprpgcod")).AsInteger());
    const int quantidade = parcelas.RecordCount();
    for (int i = 1; i <= quantidade; ++i)
        if (!numeros.contains(i))
            throw Exception(QStringLiteral(
                "As parcelas não estão lançadas em ordem. Observe a coluna Parc da tabela de "
                "parcelas.\r\nElas devem começar com 1 e ir aumentando de uma em uma."));
}

namespace {

// The statement that finds another title identical to `t` (a row when one exists), its values
// in `valores`.
QString SQLContaDuplicada(TDataSet &t, QList<Variant> &valores)
{
    // A missing number, series or party matches only a missing one; each given one is compared
    // with "=" so the party's index serves (a long payroll or import checks every title).
    QString sql = QStringLiteral("select 1 from cpr join cprpg on cprpgcprempparcod = "
                                 "cprempparcod and cprpgcprcod = cprcod where cprempparcod = :0");
    // The position of a value in this list is also its parameter number, so the list and the text
    // must grow together.
    valores = {t.FieldByName(QStringLiteral("cprempparcod")).Value()};
    for (const auto &[coluna, tipo] :
         {std::pair{"cprdocnum", "integer"}, std::pair{"cprdocserie", "varchar"},
          std::pair{"cprparcod", "integer"}}) {
        const Variant valor = t.FieldByName(QString::fromLatin1(coluna)).Value();
        if (VarIsNullOrEmpty(valor)) {
            sql += QStringLiteral(" and %1 is null").arg(QLatin1String(coluna));
        } else {
            // The size taken before the append is the next free parameter. With a number and a
            // party but no series, the number becomes :1, the series turns into "is null" and uses
            // no parameter, the party becomes :2 and the total below :3.
            sql += QStringLiteral(" and %1 = cast(:%2 as %3)")
                       .arg(QLatin1String(coluna))
                       .arg(valores.size())
                       .arg(QLatin1String(tipo));
            valores << valor;
        }
    }
    // The join yields one row per instalment, and one that is not cancelled is enough for the
    // title to count. The coalesce is needed because a null status compared with 'X' gives null
    // and would drop the row. A title cancelled by ExcluiTituloDigitado has 'X' on its instalments
    // and so does not block typing it again.
    sql += QStringLiteral(" and cprvt = :%1 and coalesce(cprpgsta, '') <> 'X' limit 1")
               .arg(valores.size());
    valores << t.FieldByName(QStringLiteral("cprvt")).Value();
    return sql;
}

QString MensagemContaDuplicada(TDataSet &t)
{
    const auto campo = [&t](const char *nome) -> TField & {
        return t.FieldByName(QString::fromLatin1(nome));
    };
    return QStringLiteral(
               "Já existe um lançamento com essas mesmas caracteristicas.\r\nParceiro: ") +
           campo("cprparcod").AsString() + QStringLiteral("\r\n") + QStringLiteral("Num Nota: ") +
           campo("cprdocnum").AsString() + QStringLiteral("\r\n") + QStringLiteral("Série Nota: ") +
           campo("cprdocserie").AsString() + QStringLiteral("\r\n") + QStringLiteral("Valor: ") +
           FormatFloat(QStringLiteral("#,##0.00"), campo("cprvt").AsFloat()) +
           QStringLiteral("\r\n");
}

} // namespace

// Asks the database at once; an empty text means that no identical title was found.
QString TextoContaDuplicada(TDataSet &t)
{
    QList<Variant> valores;
    const QString sql = SQLContaDuplicada(t, valores);
    return ExisteRegistroSQL(sql, VarArrayOf(valores)) ? MensagemContaDuplicada(t) : QString();
}

// The same search turned round for the batch: the statement gives a row when there is no duplicate
// and none when there is one. The message is built here from the current row, so the caller may
// move `t` before the batch runs.
void VerificaContaDuplicadaNoLote(TDataSet &t, TCommandBatch &lote)
{
    QList<Variant> valores;
    const QString sql = SQLContaDuplicada(t, valores);
    lote.Add(QStringLiteral("select 1 where not exists (") + sql + QLatin1Char(')'),
             VarArrayOf(valores), MensagemContaDuplicada(t));
}

// ---------------------------------------------------------------- instalments

TParcelasTitulo::TParcelasTitulo(QObject *dono, TDataSource *titulo, TDataSource *parcelas,
                                 const TEntradaParcela &entrada)
    : QObject(dono), titulo_(titulo), parcelas_(parcelas), e_(entrada)
{
    TDataSet *p = parcelas_->DataSet();
    p->OnNewRecord = {
        this, [this](TDataSet &d) {
            TDataSet &t = *titulo_->DataSet();
            d.FieldByName(QStringLiteral("cprpgcprempparcod"))
                .SetValue(t.FieldByName(QStringLiteral("cprempparcod")).Value());
            const Variant numero = t.FieldByName(QStringLiteral("cprcod")).Value();
            // A title still without a number gives its instalments 0 instead of null.
            d.FieldByName(QStringLiteral("cprpgcprcod"))
                .SetValue(numero.IsNull() ? Variant(0) : numero);
            d.FieldByName(QStringLiteral("cprpgmoradiav")).SetAsFloat(0);
            d.FieldByName(QStringLiteral("cprpgdescv")).SetAsFloat(0);
            // The starting status depends on cprnfcod: above zero gives "A", otherwise "E".
            d.FieldByName(QStringLiteral("cprpgsta"))
                .SetAsString(t.FieldByName(QStringLiteral("cprnfcod")).AsInteger() > 0
                                 ? QStringLiteral("A")
                                 : QStringLiteral("E"));
            // The time part of the title's launch moment is dropped here.
            d.FieldByName(QStringLiteral("cprpg_d_lanc"))
                .SetValue(Variant(t.FieldByName(QStringLiteral("cprdlan")).AsDateTime().date()));
        }};
    // Runs on changes as well as on new rows, so the field holds the last user who posted the
    // instalment.
    p->BeforePost = {
        this, [](TDataSet &d) {
            d.FieldByName(QStringLiteral("cprpgfunparcod")).SetValue(Variant(Sessao.CodigoUsuario));
        }};
}

bool TParcelasTitulo::Inserindo() const
{
    return titulo_->DataSet()->State() == dsInsert;
}

void TParcelasTitulo::LimpaEntrada()
{
    e_.Numero->Clear();
    e_.Valor->Clear();
    // Read once so that both dates agree even when midnight passes in between.
    const QString hoje = HojeTexto();
    e_.Vencimento->SetText(hoje);
    e_.Competencia->SetText(hoje);
    e_.TipoCobranca->Clear();
    e_.DescricaoTipo->Clear();
}

// On success the cursor stays on the row found, and GravaParcela and SaiNumero depend on that to
// edit or delete it. On failure it is past the end, or unmoved when the dataset is closed.
bool TParcelasTitulo::LocalizaParcela(int numero)
{
    TDataSet &p = *parcelas_->DataSet();
    if (!p.Active())
        return false;
    for (p.First(); !p.Eof(); p.Next())
        if (p.FieldByName(QStringLiteral("cprpgcod")).AsInteger() == numero)
            return true;
    return false;
}

// Accepts a shortened date by completing it first, then requires a real calendar date in
// dd/MM/yyyy. When it fails, the focus goes to the edit and `data` holds an invalid date.
bool TParcelasTitulo::ValidaDataEntrada(TMaskEdit *edit, QDate &data)
{
    QString texto;
    // A text that cannot be completed is judged as it was typed, so the failure is handled by the
    // parse below instead of leaving as an exception.
    try {
        texto = CompletaData(edit->Text());
    } catch (const Exception &) {
        texto = edit->Text();
    }
    data = QDate::fromString(texto, QStringLiteral("dd/MM/yyyy"));
    if (!data.isValid()) {
        // The standard message; a blank date is no date here.
        if (ValidaData(texto))
            MostraMensagem(QStringLiteral("A data está incorreta."), MENS_ADVERTENCIA);
        edit->SetFocus();
        return false;
    }
    // The completed date goes back to the edit, from which GravaParcela reads it again.
    edit->SetText(texto);
    return true;
}

// Checks run in the order number, value, charge type, due date, client's term, competence date,
// and stop at the first failure. The instalments dataset is not touched, so false leaves the rows
// as they were. The two questions need an explicit yes; any other answer refuses the instalment.
bool TParcelasTitulo::ValidaParcela()
{
    try {
        Validar::EditPreenchido(e_.Numero, QStringLiteral("Informe o número da parcela."));
        Validar::EditPreenchidoMaiorQueZero(
            e_.Valor, QStringLiteral("O valor da parcela deve ser maior que zero."));
        Validar::EditPreenchidoMaiorQueZero(
            e_.TipoCobranca, QStringLiteral("Informe o tipo de cobrança da parcela."));
    } catch (const TExcecaoEdit &e) {
        MostraExcecaoEdit(e);
        return false;
    }
    QDate vencimento;
    if (!ValidaDataEntrada(e_.Vencimento, vencimento))
        return false;
    const Variant parceiro = CampoTitulo(titulo_, "cprparcod").Value();
    // The term applies when the check is switched on and the title's party also has a row in cli;
    // a title without a party, or with one not found there, skips it.
    if (verificaPrazo_ && !parceiro.IsNull() &&
        ExisteRegistroSQL(QStringLiteral("select cliparcod from cli where cliparcod=:0"),
                          parceiro)) {
        const int prazoMaximo =
            RetornaValorSQL(QStringLiteral("Select clipz from cli where cliparcod=:0"), parceiro)
                .AsInteger();
        const QDate lancamento = CampoTitulo(titulo_, "cprdlan").AsDateTime().date();
        // Counts the distance in days, whichever date comes first. With a term of 30, a launch on
        // 10/03 and a due date of 09/04 are 30 days apart and pass; 10/04 makes 31 and brings up
        // the question.
        const qint64 dias = qAbs(lancamento.daysTo(vencimento));
        if (dias > prazoMaximo) {
            const QString texto =
                QStringLiteral("A data de vencimento excede o prazo máximo para esse "
                               "cliente.\r\nData de lançamento: ") +
                lancamento.toString(QStringLiteral("dd/MM/yyyy")) + QStringLiteral("\r\n") +
                QStringLiteral("Data de vencimento: ") +
                vencimento.toString(QStringLiteral("dd/MM/yyyy")) + QStringLiteral("\r\n") +
                QStringLiteral("Prazo calculado entre as datas: ") + QString::number(dias) +
                QStringLiteral(" dias") + QStringLiteral("\r\n") +
                QStringLiteral("Prazo máximo do cliente: ") + QString::number(prazoMaximo) +
                QStringLiteral(" dias");
            if (MostraMensagem(texto, MENS_CONFIRMACAO) != mrYes) {
                e_.Vencimento->SetFocus();
                return false;
            }
        }
    }
    QDate competencia;
    if (!ValidaDataEntrada(e_.Competencia, competencia))
        return false;
    // A due date of today passes without a question.
    if (vencimento < QDate::currentDate() &&
        MostraMensagem(QStringLiteral("A data de vencimento é anterior à data de hoje.\r\nDeseja "
                                      "lançar mesmo assim?"),
                       MENS_CONFIRMACAO) != mrYes) {
        e_.Competencia->SetFocus();
        return false;
    }
    return true;
}

// Needs ValidaParcela to have succeeded first, since the edits are converted here without further
// checks. A new row gets its title key, status and launch date from OnNewRecord, and the post adds
// the user.
void TParcelasTitulo::GravaParcela()
{
    TDataSet &p = *parcelas_->DataSet();
    const int numero = ExtraiDigitos(e_.Numero->Text()).toInt();
    // A number already in the list changes that row instead of adding a second one with the same
    // number; the search has left the cursor on it.
    if (LocalizaParcela(numero))
        p.Edit();
    else
        p.Append();
    const QDate vencimento =
        QDate::fromString(CompletaData(e_.Vencimento->Text()), QStringLiteral("dd/MM/yyyy"));
    p.FieldByName(QStringLiteral("cprpgcod")).SetAsInteger(numero);
    p.FieldByName(QStringLiteral("cprpgv")).SetAsFloat(ExtraiValor(e_.Valor->Text()));
    // Both due date fields get the typed date, also when an existing instalment is changed.
    p.FieldByName(QStringLiteral("cprpgdvenc")).SetValue(Variant(vencimento));
    p.FieldByName(QStringLiteral("cprpgdvenco")).SetValue(Variant(vencimento));
    p.FieldByName(QStringLiteral("cprpgtccod"))
        .SetAsInteger(ExtraiDigitos(e_.TipoCobranca->Text()).toInt());
    p.FieldByName(QStringLiteral("cprpg_d_competencia"))
        .SetValue(Variant(
            QDate::fromString(CompletaData(e_.Competencia->Text()), QStringLiteral("dd/MM/yyyy"))));
    p.Post();
    // Cleared after the post, so a post that raises keeps the typed values in the edits.
    LimpaEntrada();
}

// Orders the instalments by due date and numbers them again, so the number typed by the user may
// change: 1 due on 10/05 and 2 due on 10/04 swap numbers.
void TParcelasTitulo::Renumera()
{
    // A title that is already recorded keeps the numbers of its instalments.
    if (!Inserindo())
        return;
    const int quantidade =
        OrdenaRenumeraDataSet(parcelas_, QStringLiteral("cprpgcod"), QStringLiteral("cprpgdvenc"));
    // The listener is optional; when set, it receives the number of instalments.
    if (AoContar)
        AoContar(quantidade);
}

// Does nothing unless the title is being inserted or edited. Validation, writing and renumbering
// follow in that order, and the focus returns to the number for the next instalment.
void TParcelasTitulo::LancaParcela()
{
    if (!EmEdicaoFonte(titulo_))
        return;
    // EAbort is the silent exception, so it ends the launch without a message; its handler has to
    // come before the general one, which would otherwise catch it and show it.
    try {
        if (!ValidaParcela())
            return;
        GravaParcela();
        Renumera();
        e_.Numero->SetFocus();
    } catch (const EAbort &) {
    } catch (const Exception &e) {
        MostraMensagem(MensagemExcecao(e), MENS_ADVERTENCIA);
    }
}

// Leaving the number edit matters when the number already belongs to an instalment: the user then
// chooses to change it, delete it or neither. Changing just loads the row into the edits; it is
// written later by GravaParcela, which finds it again by its number.
void TParcelasTitulo::SaiNumero()
{
    const QString digitos = ExtraiDigitos(e_.Numero->Text());
    // The search comes last because it moves the cursor, which should stay put when there is no
    // number or the title is not being edited.
    if (digitos.isEmpty() || !EmEdicaoFonte(titulo_) || !LocalizaParcela(digitos.toInt()))
        return;
    TDataSet &p = *parcelas_->DataSet();
    // Read before the question, while the cursor is known to be on the row found.
    const bool baixada = p.FieldByName(QStringLiteral("cprpgsta")).AsString() == QLatin1String("B");
    const QString resposta = PerguntaRegistroExistente();
    if (resposta == QLatin1String("mrAlterar")) {
        if (baixada) {
            MostraMensagem(QStringLiteral("Esta parcela já foi baixada. Não poderá ser alterada."),
                           MENS_ADVERTENCIA);
            return;
        }
        e_.Valor->SetText(FormatFloat(QStringLiteral("#0.00"),
                                      p.FieldByName(QStringLiteral("cprpgv")).AsFloat()));
        e_.Vencimento->SetText(p.FieldByName(QStringLiteral("cprpgdvenc"))
                                   .AsDateTime()
                                   .date()
                                   .toString(QStringLiteral("dd/MM/yyyy")));
        e_.Competencia->SetText(p.FieldByName(QStringLiteral("cprpg_d_competencia"))
                                    .AsDateTime()
                                    .date()
                                    .toString(QStringLiteral("dd/MM/yyyy")));
        e_.TipoCobranca->SetText(p.FieldByName(QStringLiteral("cprpgtccod")).AsString());
        e_.DescricaoTipo->SetText(
            VarToStr(RetornaValorSQL(QStringLiteral("select tcdes from tc where tccod=:0"),
                                     p.FieldByName(QStringLiteral("cprpgtccod")).Value())));
        // Returns before the clearing below, which would wipe the values just loaded.
        return;
    }
    if (resposta == QLatin1String("mrExcluir")) {
        if (baixada) {
            MostraMensagem(QStringLiteral("Esta parcela já foi baixada. Não poderá ser excluída."),
                           MENS_ADVERTENCIA);
            return;
        }
        p.Delete();
        // On a title being inserted this closes the gap, so after deleting 2 of 3 the old 3
        // becomes 2. On a recorded title Renumera does nothing and the gap remains.
        Renumera();
    }
    // Reached after a deletion and also when the user chose neither action, so the number typed
    // does not stay behind.
    LimpaEntrada();
}

// ---------------------------------------------------------------- split

TRateioTitulo::TRateioTitulo(QObject *dono, TDataSource *titulo, TDataSource *rateio,
                             TDBGrid *grade, TLabel *totalPercentual, TLabel *totalValor, int nivel)
    : QObject(dono)
    , titulo_(titulo)
    , rateio_(rateio)
    , grade_(grade)
    , totalPercentual_(totalPercentual)
    , totalValor_(totalValor)
    , nivel_(nivel)
{
    TDataSet *r = rateio_->DataSet();
    r->OnNewRecord = {this, [this](TDataSet &d) {
                          TDataSet &t = *titulo_->DataSet();
                          const Variant numero = t.FieldByName(QStringLiteral("cprcod")).Value();
                          // As with the instalments, a title without a number yet is represented
                          // by 0.
                          d.FieldByName(QStringLiteral("rc_cprcod"))
                              .SetValue(numero.IsNull() ? Variant(0) : numero);
                          d.FieldByName(QStringLiteral("rc_cprempparcod"))
                              .SetValue(t.FieldByName(QStringLiteral("cprempparcod")).Value());
                          d.FieldByName(QStringLiteral("rc_conta_id"))
                              .SetValue(t.FieldByName(QStringLiteral("cpr_conta_id")).Value());
                          d.FieldByName(QStringLiteral("rc_id")).SetAsInteger(0);
                      }};
    // Abort raises the silent exception, which stops the post after the user has seen the message.
    // An empty cost centre reads as 0 and is refused too.
    r->BeforePost = {this, [](TDataSet &d) {
                         if (d.FieldByName(QStringLiteral("rc_cc_id")).AsInteger() <= 0) {
                             MostraMensagem(QStringLiteral("Informe o Centro de Custo"),
                                            MENS_ADVERTENCIA);
                             Abort();
                         }
                     }};
    // Recalculates the description and the value of a row. The description costs one query per
    // calculation when a cost centre is given.
    r->OnCalcFields = {
        this, [this](TDataSet &d) {
            const TField &cc = d.FieldByName(QStringLiteral("rc_cc_id"));
            d.FieldByName(QStringLiteral("cc_descricao"))
                .SetAsString(cc.IsNull() ? QString()
                                         : VarToStr(RetornaValorSQL(
                                               QStringLiteral("Select cc_descricao from "
                                                              "centro_custo where cc_id = :0"),
                                               cc.Value())));
            // The value follows from the percentage and the title's current total: 25 percent of
            // 1200.00 gives 300.00.
            d.FieldByName(QStringLiteral("valor"))
                .SetAsFloat(d.FieldByName(QStringLiteral("rc_perc")).AsFloat() / 100 *
                            TotalTitulo());
        }};
    // Without a grid the column handlers are not wired; EntraColuna, SaiColuna and TeclaGrade use
    // the grid without testing it.
    if (grade_) {
        grade_->OnColEnter = {this, [this](QObject *) { EntraColuna(); }};
        grade_->OnColExit = {this, [this](QObject *) { SaiColuna(); }};
    }
}

// Finds one cost centre by its code. The level filter matches that of the listing, so a code typed
// by hand is accepted under the same rule as one picked from the list.
QString TRateioTitulo::SQLCentroCusto(int nivel)
{
    return QStringLiteral("select cc_descricao from centro_custo where cc_id=:0 and cc_nivel = ") +
           QString::number(nivel);
}

QString TRateioTitulo::SQLListagemCentroCusto(int nivel)
{
    return QStringLiteral("select cc_id,cc_descricao from centro_custo where cc_descricao like :0 "
                          "and cc_nivel = ") +
           QString::number(nivel) + QStringLiteral(" order by cc_descricao");
}

double TRateioTitulo::TotalTitulo() const
{
    TDataSet *t = titulo_->DataSet();
    // A closed title counts as a total of zero, which SaiColuna tests before dividing.
    return t->Active() ? t->FieldByName(QStringLiteral("cprvt")).AsFloat() : 0;
}

bool TRateioTitulo::Editando() const
{
    return EmEdicaoFonte(rateio_);
}

// Adds up percentages and values over the whole split and writes both captions; a closed dataset
// shows zero totals.
void TRateioTitulo::AtualizaTotais()
{
    TDataSet &r = *rateio_->DataSet();
    double percentual = 0;
    double valor = 0;
    if (r.Active()) {
        // The walk moves the cursor, so the position is kept and the controls are held still to
        // stop the grid from scrolling. The bookmark is tested before use because there may be no
        // row to go back to.
        const TBookmark marca = r.GetBookmark();
        r.DisableControls();
        for (r.First(); !r.Eof(); r.Next()) {
            percentual += r.FieldByName(QStringLiteral("rc_perc")).AsFloat();
            valor += r.FieldByName(QStringLiteral("valor")).AsFloat();
        }
        if (r.BookmarkValid(marca))
            r.GotoBookmark(marca);
        r.EnableControls();
    }
    totalPercentual_->SetCaption(QStringLiteral("Total: ") + FormataValor(percentual));
    totalValor_->SetCaption(QStringLiteral("Total: ") + FormataValor(valor));
}

// Remembers the cost centre code on entering its column so that SaiColuna can tell whether it
// changed; on other columns the memory is emptied.
void TRateioTitulo::EntraColuna()
{
    TField *campo = grade_->SelectedField();
    centroCustoEntrada_ =
        campo && campo->FieldName() == QLatin1String("rc_cc_id") ? campo->AsString() : QString();
}

// Keeps percentage and value in step according to the column being left. With a title of 1200.00,
// typing 25 percent sets the value to 300.00, and typing 150.00 sets the percentage to 150 * 100 /
// 1200 = 12.5. Nothing happens unless the split row is being edited.
void TRateioTitulo::SaiColuna()
{
    if (!Editando())
        return;
    TDataSet &r = *rateio_->DataSet();
    TField *campo = grade_->SelectedField();
    if (!campo)
        return;
    const QString nome = campo->FieldName();
    if (nome == QLatin1String("rc_perc")) {
        r.FieldByName(QStringLiteral("valor"))
            .SetAsFloat(r.FieldByName(QStringLiteral("rc_perc")).AsFloat() / 100 * TotalTitulo());
    } else if (nome == QLatin1String("valor")) {
        // With no total yet there is nothing to take a share of: the percentage stays.
        const double total = TotalTitulo();
        if (total != 0)
            r.FieldByName(QStringLiteral("rc_perc"))
                .SetAsFloat(r.FieldByName(QStringLiteral("valor")).AsFloat() * 100 / total);
    } else if (nome == QLatin1String("rc_cc_id") && campo->AsString() != centroCustoEntrada_) {
        // Passing through the column without changing the code runs no search.
        BuscaCodigoGrid(grade_, {&r.FieldByName(QStringLiteral("cc_descricao"))}, true,
                        SQLListagemCentroCusto(nivel_), SQLCentroCusto(nivel_));
    }
}

void TRateioTitulo::TeclaGrade(QChar &key)
{
    if (key == QChar(u' ')) {
        // The space is consumed on whichever column it was pressed, so it does not reach the cell
        // as text.
        key = QChar();
        TField *campo = grade_->SelectedField();
        // Having the title in edit is enough; the split row itself need not be in edit yet.
        if (Editando() || EmEdicaoFonte(titulo_)) {
            if (campo && campo->FieldName() == QLatin1String("rc_cc_id")) {
                TDataSet &r = *rateio_->DataSet();
                // The row must be in edit before the listing can fill in its fields; one already
                // being inserted or edited is left in its state.
                if (r.State() == dsBrowse)
                    r.Edit();
                MostraListagemGrid(grade_, {&r.FieldByName(QStringLiteral("cc_descricao"))}, true,
                                   false, SQLListagemCentroCusto(nivel_));
            }
        }
    }
}

// Cancels rather than deletes: the documents go through TDMDoc and the instalments get status 'X'.
// A document in one of the `recusados` statuses stops everything with `mensagem`, before any
// change is made.
void ExcluiTituloDigitado(int conta, int empresa, const QStringList &recusados,
                          const QString &mensagem, const QString &observacao)
{
    const Variant chave = VarArrayOf({Variant(conta), Variant(empresa)});
    TEscopoTransacao transacao(&chave);
    // The lock order: the title's instalments, then its documents.
    AbreConsultaSQL(QStringLiteral("select cprpgcod from cprpg where cprpgcprcod=:0 and "
                                   "cprpgcprempparcod=:1 order by cprpgcod for update"),
                    chave);
    QList<int> codigos;
    {
        // Takes the documents linked to this title alone. A document linked to title 10 is chosen
        // when cancelling 10, but one linked to both 10 and 11 is left out, since it still serves
        // the other title.
        const std::unique_ptr<TQuery> docs = AbreConsultaSQL(
            QStringLiteral("select distinct cdedoccod from cde where cdecprpgcprcod=:0 and "
                           "cdecprpgcprempparcod=:1 and not exists (select 1 from cde outro where "
                           "outro.cdedoccod = cde.cdedoccod and (outro.cdecprpgcprcod <> "
                           "cde.cdecprpgcprcod or outro.cdecprpgcprempparcod <> "
                           "cde.cdecprpgcprempparcod)) order by cdedoccod"),
            chave);
        for (docs->First(); !docs->Eof(); docs->Next())
            codigos << docs->FieldByName(QStringLiteral("cdedoccod")).AsInteger();
    }
    const QHash<int, TDMDoc::TSituacaoDocumento> situacao = TDMDoc::TravaDocumentos(codigos);
    // The statuses are those read under the lock, and all documents are checked before the first
    // is cancelled.
    for (const int codigo : std::as_const(codigos))
        if (recusados.contains(situacao.value(codigo).Status))
            throw Exception(mensagem);
    TDMDoc doc;
    for (const int codigo : std::as_const(codigos)) {
        // Skips a document that the locking did not return and one that is already "EX".
        if (!situacao.contains(codigo) || situacao.value(codigo).Status == QLatin1String("EX"))
            continue;
        doc.Abrir(VarArrayOf({Variant(codigo), Variant(empresa)}));
        doc.ExcluirDocumento();
        // The note is appended to the existing text; without the coalesce a null docobs would turn
        // the whole result into null.
        if (!observacao.isEmpty())
            ExecutaSQL(QStringLiteral("update doc set docobs=coalesce(docobs,'')||:0 where "
                                      "doccod=:1 and docempparcod=:2"),
                       VarArrayOf({Variant(observacao), Variant(codigo), Variant(empresa)}));
    }
    ExecutaSQL(QStringLiteral("update cprpg set cprpgsta='X' where cprpgcprcod=:0 and "
                              "cprpgcprempparcod=:1"),
               chave);
    // Comes last, so an exception at any step above leaves before the transaction is confirmed.
    transacao.Confirmar();
}
