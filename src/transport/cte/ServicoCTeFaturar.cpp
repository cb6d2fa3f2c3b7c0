/*
 * Bills one CT-e: takes its number and series, marks it "FT" and, when it has instalments, creates
 * its receivable account. The constructor loads the CT-e, and Faturar does the rest in one
 * transaction, so a number, a status and an account are saved together or not at all. The status
 * is tested before the transaction and again under the row lock, which keeps two stations from
 * billing the same CT-e twice. GravarConta relies on the data module Faturar has open and on its
 * transaction.
 */
#include "transport/cte/ServicoCTeFaturar.h"

#include "transport/cte/DMCTe.h"

#include "core/data/ConsultaSQL.h"
#include "core/data/ControleTransacao.h"
#include "core/data/Sessao.h"
#include "core/rules/OperacaoFiscal.h"
#include "finance/receivables/DMCprCprpg.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "platform/rtl/Exceptions.h"

namespace {

// Short access to a column by name; the field belongs to the dataset, so the reference must not
// outlive it.
TField &Campo(TDataSet *d, const char *nome)
{
    return d->FieldByName(QString::fromLatin1(nome));
}

} // namespace

TServicoCTeFaturar::TServicoCTeFaturar(int ctecod)
    : ctecod_(ctecod), dmCTe_(std::make_unique<TDMCTe>())
{
    dmCTe_->Abrir(ctecod_);
}

TServicoCTeFaturar::~TServicoCTeFaturar() = default;

// True only when this call did the billing; false when the CT-e was already "FT", here or at
// another station. Any failure rolls back and raises.
bool TServicoCTeFaturar::Faturar()
{
    if (Campo(dmCTe_->QCTe, "ctesta").AsString() == QLatin1String("FT"))
        return false;
    // Taken once, so the account and all its instalments carry exactly the same moment.
    const QDateTime momento = QDateTime::currentDateTime();
    TControleTransacao::Iniciar(this);
    try {
        // The CT-e's row first, then the layout's sequence row inside f_seqnf: the program's
        // lock order. Re-read under the lock: another station may have billed it meanwhile.
        const QString status =
            RetornaValorSQL(QStringLiteral("select ctesta from cte where ctecod = :0 for update"),
                            Variant(ctecod_))
                .AsString();
        if (status == QLatin1String("FT")) {
            // Nothing was changed; ending the transaction releases the row lock, and reopening
            // shows the number the other station gave.
            TControleTransacao::Confirmar(this);
            dmCTe_->Abrir(ctecod_);
            return false;
        }
        // Read again under the lock, so the edit below does not start from the constructor's older
        // copy.
        dmCTe_->Abrir(ctecod_);
        auto s = AbreConsultaSQL(
            QStringLiteral("select numero,serie from f_seqnf(:0,:1)"),
            VarArrayOf({Variant(Sessao.CodigoEmpresa), Campo(dmCTe_->QCTe, "cteopnfcod").Value()}));
        const int numero = s->Fields(0).AsInteger();
        // A missing number is refused before the CT-e is edited, so it cannot become "FT" without
        // one.
        if (numero <= 0)
            throw Exception(
                QStringLiteral("Não foi possível obter o numero e a série para esse CTe"));
        const QString serie = s->Fields(1).AsString();
        TQuery *q = dmCTe_->QCTe;
        q->Edit();
        Campo(q, "ctenum").SetAsInteger(numero);
        Campo(q, "cteserie").SetAsString(serie);
        Campo(q, "ctesta").SetAsString(QStringLiteral("FT"));
        q->Post();
        q->ApplyUpdates();
        // A CT-e without instalments is still numbered and billed; it simply gets no receivable
        // account.
        if (!dmCTe_->QCTePlpg->IsEmpty())
            GravarConta(numero, serie, momento);
        TControleTransacao::Confirmar(this);
        q->CommitUpdates();
    } catch (...) {
        TControleTransacao::Cancelar(this);
        // Reopening replaces the edited rows with the database's state after the rollback, so the
        // object does not show a number that was not saved.
        dmCTe_->Abrir(ctecod_);
        throw;
    }
    return true;
}

// Creates one account and one instalment for each planned one: three rows in the CT-e's plan give
// one `cpr` row and three `cprpg` rows. Must run inside Faturar's transaction, after the number is
// known.
void TServicoCTeFaturar::GravarConta(int numero, const QString &serie, const QDateTime &momento)
{
    TQuery *cte = dmCTe_->QCTe;
    TQuery *parcelas = dmCTe_->QCTePlpg;
    RegistroOpnf opnf;
    CarregaOpnf(Campo(cte, "cteopnfcod").AsInteger(), opnf);

    TDMCprCprpg dm;
    dm.AbrirConta(0);
    TQuery *cpr = dm.QCPR;
    cpr->Append();
    Campo(cpr, "cprempparcod").SetValue(Campo(cte, "cteempparcod").Value());
    Campo(cpr, "cprtipo").SetAsString(QStringLiteral("CRC"));
    Campo(cpr, "cprmodg").SetAsString(QStringLiteral("FT"));
    // The recipient is written to both party columns.
    Campo(cpr, "cprparcod").SetValue(Campo(cte, "ctedestparcod").Value());
    Campo(cpr, "cprdevparcod").SetValue(Campo(cte, "ctedestparcod").Value());
    Campo(cpr, "cprdocnum").SetAsInteger(numero);
    Campo(cpr, "cprdocserie").SetAsString(serie);
    Campo(cpr, "cprprev").SetAsString(QStringLiteral("N"));
    Campo(cpr, "cprdemi").SetAsDateTime(momento);
    Campo(cpr, "cprdlan").SetAsDateTime(momento);
    Campo(cpr, "cpr_d_competencia").SetAsDateTime(momento);
    Campo(cpr, "cprvt").SetAsFloat(Campo(cte, "ctevl").AsFloat());
    Campo(cpr, "cprfunparcod").SetAsInteger(Sessao.CodigoUsuario);
    // No sales representative: the column is keyed, so none is NULL rather than 0.
    Campo(cpr, "cpr_cart_codigo").SetAsInteger(1);
    // Accounting account and cost centre are written only when the operation defines them;
    // otherwise the columns are left unset rather than given 0.
    if (opnf.ContaContabil > 0)
        Campo(cpr, "cpr_conta_id").SetAsInteger(opnf.ContaContabil);
    if (opnf.CentroCusto > 0)
        Campo(cpr, "cpr_cc_id").SetAsInteger(opnf.CentroCusto);
    Campo(cpr, "cpr_notafiscal").SetAsString(QString::number(numero));
    // This link is how the cancellation later finds the account, through `cprctecod`.
    Campo(cpr, "cprctecod").SetAsInteger(ctecod_);

    TQuery *pg = dm.QCPRPg;
    for (parcelas->First(); !parcelas->Eof(); parcelas->Next()) {
        pg->Append();
        Campo(pg, "cprpgcprempparcod").SetValue(Campo(cpr, "cprempparcod").Value());
        Campo(pg, "cprpgcod").SetValue(Campo(parcelas, "cteplpgparc").Value());
        Campo(pg, "cprpgdvenc").SetValue(Campo(parcelas, "cteplpgdtvenc").Value());
        // Due date and tccod each go into two columns, which therefore start out equal.
        Campo(pg, "cprpgdvenco").SetValue(Campo(parcelas, "cteplpgdtvenc").Value());
        Campo(pg, "cprpgv").SetValue(Campo(parcelas, "cteplpgv").Value());
        Campo(pg, "cprpgtccod").SetValue(Campo(parcelas, "cteplpgtccod").Value());
        Campo(pg, "cprpgtccodo").SetValue(Campo(parcelas, "cteplpgtccod").Value());
        Campo(pg, "cprpgsta").SetAsString(QStringLiteral("A"));
        Campo(pg, "cprpgfunparcod").SetAsInteger(Sessao.CodigoUsuario);
        Campo(pg, "cprpg_d_lanc").SetAsDateTime(momento);
        Campo(pg, "cprpg_d_competencia").SetAsDateTime(momento);
        pg->Post();
    }
    cpr->Post();
    // The account is applied before its instalments, so the row they belong to reaches the
    // database first.
    cpr->ApplyUpdates();
    pg->ApplyUpdates();
}
