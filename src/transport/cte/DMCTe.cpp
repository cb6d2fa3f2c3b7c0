/*
 * Provides the data modules for editing a CT-e and the CT-e settings of a company. TDMCTe holds a
 * header query with two dependent ones, the XML and protocol data and the installments; Abrir
 * loads the header, and its AfterScroll handler reloads the other two for the current CT-e.
 * TDMConfCTe holds one settings row per company key. The queries share one setup through
 * CriaConsulta, with cached updates and generated table commands, and their BeforePost handlers
 * check required fields before a row is accepted. Keys, initial values and user stamps are also
 * set in the dataset events, so they apply whichever code inserts or edits.
 */
#include "transport/cte/DMCTe.h"

#include "transport/ComandosTabela.h"

#include "core/data/AtualizacoesCache.h"
#include "core/data/Conexao.h"
#include "core/data/ConsultaSQL.h"
#include "core/data/ModeloBase.h"
#include "core/data/Sessao.h"
#include "core/validation/Excecoes.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TQuery.h"
#include "platform/db/TUpdateSQL.h"

namespace {

// The same list builds the select and the update commands, so a column added here is both read and
// handed over for writing. The CarimbaUsuario columns, such as ctecadusuparcod and ctealthorario,
// must stay in it, or the stamp has no field to go to.
const QStringList &ColunasCTe()
{
    static const QStringList c{
        QStringLiteral("ctecod"),           QStringLiteral("ctecadusuparcod"),
        QStringLiteral("ctecadhorario"),    QStringLiteral("ctealtusuparcod"),
        QStringLiteral("ctealthorario"),    QStringLiteral("cteempparcod"),
        QStringLiteral("ctenum"),           QStringLiteral("cteserie"),
        QStringLiteral("ctesta"),           QStringLiteral("ctedtemi"),
        QStringLiteral("ctedtsai"),         QStringLiteral("ctehrsai"),
        QStringLiteral("cteopnfcod"),       QStringLiteral("ctetipoemissao"),
        QStringLiteral("ctemodelo"),        QStringLiteral("ctevl"),
        QStringLiteral("cteobs"),           QStringLiteral("ctecstcod"),
        QStringLiteral("ctepercredbcicms"), QStringLiteral("ctevlicms"),
        QStringLiteral("ctebcicms"),        QStringLiteral("ctealiqicms"),
        QStringLiteral("cteplpgcod"),       QStringLiteral("ctetccod"),
        QStringLiteral("ctecfopcod"),       QStringLiteral("ctedestparcod"),
        QStringLiteral("ctesegparcod"),     QStringLiteral("cterespseguro"),
        QStringLiteral("ctevlmerc")};
    return c;
}

// Columns of the XML and protocol row, keyed by ctexmlctecod, the code of the CT-e it belongs to.
// FoiEnviado depends on ctexml_infprot_nprot being among them.
const QStringList &ColunasCTeXML()
{
    static const QStringList c{QStringLiteral("ctexmlcadusuparcod"),
                               QStringLiteral("ctexmlcadhorario"),
                               QStringLiteral("ctexmlaltusuparcod"),
                               QStringLiteral("ctexmlalthorario"),
                               QStringLiteral("ctexmlctecod"),
                               QStringLiteral("ctexmlchave"),
                               QStringLiteral("ctexml_xml_id"),
                               QStringLiteral("ctexml_infprot_id"),
                               QStringLiteral("ctexml_infprot_nprot"),
                               QStringLiteral("ctexml_infprot_dhrecbto"),
                               QStringLiteral("ctexml_infprot_msg"),
                               QStringLiteral("ctexml_infprot_tpamb"),
                               QStringLiteral("ctexml_infprot_veraplic"),
                               QStringLiteral("ctexml_infprot_digval"),
                               QStringLiteral("ctexml_infprot_cstat"),
                               QStringLiteral("ctexml_infprot_recibo"),
                               QStringLiteral("ctexml_infcanc_nprot"),
                               QStringLiteral("ctexml_infcanc_dhrecbto"),
                               QStringLiteral("ctexml_infcanc_msg"),
                               QStringLiteral("ctexml_infinut_nprot"),
                               QStringLiteral("ctexml_infinut_dhrecbto"),
                               QStringLiteral("ctexml_infinut_msg"),
                               QStringLiteral("ctexml_infdeneg_nprot"),
                               QStringLiteral("ctexml_infdeneg_dhrecbto"),
                               QStringLiteral("ctexml_infdeneg_msg")};
    return c;
}

// Only the installment table's own columns. The query also selects tcdes from a joined table,
// which is left out here because it isn't a column of cteplpg.
const QStringList &ColunasCTePlpg()
{
    static const QStringList c{QStringLiteral("cteplpgctecod"), QStringLiteral("cteplpgparc"),
                               QStringLiteral("cteplpgtccod"), QStringLiteral("cteplpgv"),
                               QStringLiteral("cteplpgdtvenc")};
    return c;
}

// Columns of the settings row, keyed by company. There are no user and time columns, so the
// settings are posted without a stamp.
const QStringList &ColunasConfCTe()
{
    static const QStringList c{
        QStringLiteral("confcteempparcod"),    QStringLiteral("confcte_dir_arq_xml"),
        QStringLiteral("confcte_dir_arq_pdf"), QStringLiteral("confcte_cert_num_serie"),
        QStringLiteral("confcte_nfe_uf"),      QStringLiteral("confcte_ambiente"),
        QStringLiteral("confcte_dir_schemas")};
    return c;
}

// A cached query on dbvux() with its data source and update object, owned by `dono`.
void CriaConsulta(QObject *dono, const QString &sql, TQuery *&q, TDataSource *&ds, TUpdateSQL *&us,
                  const QString &tabela, const QStringList &colunas, const QStringList &chaves)
{
    // q, ds and us are references to the caller's members, so the members are set here and must
    // not be used before this call. The module's constructor calls it first for that reason.
    q = new TQuery(&dbvux(), dono);
    q->SQL().SetText(sql);
    // With cached updates a posted row stays in memory until the updates are applied, and the
    // update object then supplies the table's commands.
    q->SetCachedUpdates(true);
    us = new TUpdateSQL(dono);
    DefineComandosTabela(*us, tabela, colunas, chaves);
    q->SetUpdateObject(us);
    ds = new TDataSource(dono);
    ds->SetDataSet(q);
}

// The creating or changing user and moment of a row about to be posted.
void CarimbaUsuario(TDataSet &d, const QString &cad, const QString &alt)
{
    // An insert stamps the creation columns, any other state the change columns. The prefix is
    // joined to a fixed ending: "ctecad" gives ctecadusuparcod and ctecadhorario. A table using
    // this needs all four columns.
    const QString prefixo = d.State() == dsInsert ? cad : alt;
    d.FieldByName(prefixo + QStringLiteral("usuparcod")).SetAsInteger(Sessao.CodigoUsuario);
    d.FieldByName(prefixo + QStringLiteral("horario")).SetAsDateTime(DataHoraServidor());
}

} // namespace

TDMCTe::TDMCTe(QObject *owner) : QObject(owner)
{
    // The column list is filled into %1, while :0 stays as the only parameter, the CT-e code.
    // Abrir and QCTeAfterScroll rely on this when they set Params()[0].
    CriaConsulta(this,
                 QStringLiteral("select %1 from cte where ctecod = :0")
                     .arg(ColunasCTe().join(QStringLiteral(", "))),
                 QCTe, DsCTe, UsCTe, QStringLiteral("cte"), ColunasCTe(),
                 {QStringLiteral("ctecod")});
    CriaConsulta(this,
                 QStringLiteral("select %1 from ctexml where ctexmlctecod = :0")
                     .arg(ColunasCTeXML().join(QStringLiteral(", "))),
                 QCTeXML, DsCTeXML, UsCTeXML, QStringLiteral("ctexml"), ColunasCTeXML(),
                 {QStringLiteral("ctexmlctecod")});
    // Written out because of the join. It is a left join, so an installment whose cteplpgtccod has
    // no match still appears, with an empty description. The key has two parts, the CT-e and the
    // installment number.
    CriaConsulta(this,
                 QStringLiteral("select p.cteplpgctecod, p.cteplpgparc, p.cteplpgtccod, "
                                "p.cteplpgv, p.cteplpgdtvenc, tc.tcdes from cteplpg p "
                                "left join tc on tc.tccod = p.cteplpgtccod "
                                "where p.cteplpgctecod = :0 order by p.cteplpgparc"),
                 QCTePlpg, DsCTePlpg, UsCTePlpg, QStringLiteral("cteplpg"), ColunasCTePlpg(),
                 {QStringLiteral("cteplpgctecod"), QStringLiteral("cteplpgparc")});
    QCTe->setObjectName(QStringLiteral("QCTe"));
    QCTeXML->setObjectName(QStringLiteral("QCTeXML"));
    QCTePlpg->setObjectName(QStringLiteral("QCTePlpg"));
    // With automatic editing off, typing in a bound control doesn't start an edit; the screen has
    // to put the dataset in edit or insert state itself.
    DsCTe->SetAutoEdit(false);
    DsCTeXML->SetAutoEdit(false);
    DsCTePlpg->SetAutoEdit(false);

    // The fields are declared up front to carry the required mark and the Portuguese label.
    // QCTeNewRecord fills only the two dates among the required ones, so the company, operation,
    // CST, CFOP, client and insurance responsible must come from whoever inserts the CT-e.
    QCTe->AddField(QStringLiteral("cteempparcod"), ftInteger).SetRequired(true);
    QCTe->AddField(QStringLiteral("ctedtemi"), ftDate)
        .SetDisplayLabel(QStringLiteral("Data de Emissão"))
        .SetRequired(true);
    QCTe->AddField(QStringLiteral("ctedtsai"), ftDate)
        .SetDisplayLabel(QStringLiteral("Data de Saída"))
        .SetRequired(true);
    QCTe->AddField(QStringLiteral("cteopnfcod"), ftInteger)
        .SetDisplayLabel(QStringLiteral("Operação"))
        .SetRequired(true);
    QCTe->AddField(QStringLiteral("ctecstcod"), ftInteger)
        .SetDisplayLabel(QStringLiteral("CST"))
        .SetRequired(true);
    QCTe->AddField(QStringLiteral("ctecfopcod"), ftInteger)
        .SetDisplayLabel(QStringLiteral("CFOP"))
        .SetRequired(true);
    QCTe->AddField(QStringLiteral("ctedestparcod"), ftInteger)
        .SetDisplayLabel(QStringLiteral("Cliente"))
        .SetRequired(true);
    QCTe->AddField(QStringLiteral("cterespseguro"), ftInteger)
        .SetDisplayLabel(QStringLiteral("Responsável pelo Seguro"))
        .SetRequired(true);
    QCTePlpg->AddField(QStringLiteral("cteplpgdtvenc"), ftDate)
        .SetDisplayLabel(QStringLiteral("Vencimento"));

    // The handlers tie the three queries together: moving in the header reloads the others, and
    // each query checks its row before it is posted.
    QCTe->OnNewRecord = {this, [this](TDataSet &d) { QCTeNewRecord(d); }};
    QCTe->BeforePost = {this, [this](TDataSet &d) { QCTeBeforePost(d); }};
    QCTe->AfterScroll = {this, [this](TDataSet &d) { QCTeAfterScroll(d); }};
    QCTeXML->OnNewRecord = {this, [this](TDataSet &d) { QCTeXMLNewRecord(d); }};
    QCTeXML->BeforePost = {this, [this](TDataSet &d) { QCTeXMLBeforePost(d); }};
    QCTePlpg->BeforePost = {this, [this](TDataSet &d) { QCTePlpgBeforePost(d); }};
}

TDMCTe::~TDMCTe() = default;

// Loads one CT-e by code. The query is closed first because a new parameter value only takes
// effect at the next opening. The dependent queries aren't opened here but in QCTeAfterScroll.
void TDMCTe::Abrir(int ctecod)
{
    QCTe->Close();
    QCTe->Params()[0].SetAsInteger(ctecod);
    QCTe->Open();
}

// A new CT-e is posted with number 0, so 0 or null means that none has been given yet. A closed
// query also answers false, without touching its fields.
bool TDMCTe::PossuiNumero() const
{
    return QCTe->Active() && QCTe->FieldByName(QStringLiteral("ctenum")).AsInteger() > 0;
}

// The CT-e counts as sent once its XML row holds an authorization protocol number; one made up
// only of spaces counts as none. The answer is for the header's current row, as the XML query
// follows it.
bool TDMCTe::FoiEnviado() const
{
    return QCTeXML->Active() && !QCTeXML->FieldByName(QStringLiteral("ctexml_infprot_nprot"))
                                     .AsString()
                                     .trimmed()
                                     .isEmpty();
}

void TDMCTe::QCTeNewRecord(TDataSet &d)
{
    // A provisional key: the real code is drawn from the sequence in QCTeBeforePost, so an insert
    // that is cancelled uses up no code.
    d.FieldByName(QStringLiteral("ctecod")).SetAsInteger(0);
    // Amounts and rates start at 0 rather than null, so a CT-e posted without them stores zeros.
    for (const char *campo :
         {"ctevl", "ctevlmerc", "ctealiqicms", "ctepercredbcicms", "ctevlicms", "ctebcicms"})
        d.FieldByName(QString::fromLatin1(campo)).SetAsFloat(0);
    d.FieldByName(QStringLiteral("ctemodelo")).SetAsString(QStringLiteral("57"));
    d.FieldByName(QStringLiteral("ctesta")).SetAsString(QStringLiteral("AA"));
    // The clock is read once, so the dates and the departure time agree even around midnight. It
    // is the station's clock; these are only suggestions the user can change, unlike the stamp,
    // which takes DataHoraServidor.
    const QDateTime agora = QDateTime::currentDateTime();
    d.FieldByName(QStringLiteral("ctedtemi")).SetAsDate(agora.date());
    d.FieldByName(QStringLiteral("ctedtsai")).SetAsDate(agora.date());
    d.FieldByName(QStringLiteral("ctehrsai")).SetAsDateTime(agora);
}

void TDMCTe::QCTeBeforePost(TDataSet &d)
{
    // Runs before the sequence is drawn, so a row refused for a missing field doesn't use up a
    // code.
    VerificaCamposObrigatorios(*DsCTe);
    if (d.State() == dsInsert) {
        // On insert the code, number and series are always replaced, whatever the row held;
        // PossuiNumero relies on the 0. An edit leaves all three alone, so the key never changes
        // after the first post.
        d.FieldByName(QStringLiteral("ctecod"))
            .SetValue(ProximoValorSequencia(QStringLiteral("cte_ctecod_seq")));
        d.FieldByName(QStringLiteral("ctenum")).SetAsInteger(0);
        d.FieldByName(QStringLiteral("cteserie")).SetAsString(QStringLiteral("0"));
    }
    CarimbaUsuario(d, QStringLiteral("ctecad"), QStringLiteral("ctealt"));
}

// Keeps the XML and installment queries on the header's current CT-e. Both have the code as their
// only parameter, so one loop can close, set and reopen them.
void TDMCTe::QCTeAfterScroll(TDataSet &d)
{
    const int ctecod = d.FieldByName(QStringLiteral("ctecod")).AsInteger();
    for (TQuery *q : {QCTeXML, QCTePlpg}) {
        q->Close();
        q->Params()[0].SetAsInteger(ctecod);
        q->Open();
    }
}

void TDMCTe::QCTeXMLNewRecord(TDataSet &d)
{
    // Neither this handler nor QCTeXMLBeforePost fills in the CT-e's code, so the code that
    // inserts the row has to set it.
    d.FieldByName(QStringLiteral("ctexmlctecod")).SetAsInteger(0);
}

void TDMCTe::QCTeXMLBeforePost(TDataSet &d)
{
    // The required fields are checked first, so a refused row gets no stamp.
    VerificaCamposObrigatorios(*DsCTeXML);
    CarimbaUsuario(d, QStringLiteral("ctexmlcad"), QStringLiteral("ctexmlalt"));
}

// Installments have no user and time columns, so they are checked but not stamped.
void TDMCTe::QCTePlpgBeforePost(TDataSet &d)
{
    VerificaCamposObrigatorios(*DsCTePlpg);
    TField &vencimento = d.FieldByName(QStringLiteral("cteplpgdtvenc"));
    // The due date is compared with the emission date of the header row in memory, so a date just
    // changed there already counts. An emission on the 10th refuses a due date on the 9th. With
    // the header closed there is nothing to compare and the check is skipped.
    if (QCTe->Active() &&
        QCTe->FieldByName(QStringLiteral("ctedtemi")).AsDate() > vencimento.AsDate())
        throw TExcecaoDataSet(
            QStringLiteral("A data de Vencimento deve ser maior que a data de emissão"), true,
            &vencimento);
}

// Sets up the single settings query the same way as the CT-e ones, with the company code as both
// parameter and key.
TDMConfCTe::TDMConfCTe(QObject *owner) : QObject(owner)
{
    CriaConsulta(this,
                 QStringLiteral("select %1 from confcte where confcteempparcod = :0")
                     .arg(ColunasConfCTe().join(QStringLiteral(", "))),
                 QConfCTe, DsConfCTe, UsConfCTe, QStringLiteral("confcte"), ColunasConfCTe(),
                 {QStringLiteral("confcteempparcod")});
    QConfCTe->setObjectName(QStringLiteral("QConfCTe"));
    QConfCTe->AddField(QStringLiteral("confcte_dir_arq_xml"), ftString, 100)
        .SetDisplayLabel(QStringLiteral("Arquivos XML"));
    QConfCTe->AddField(QStringLiteral("confcte_dir_schemas"), ftString, 100)
        .SetDisplayLabel(QStringLiteral("Pasta Schemas"));
    QConfCTe->OnNewRecord = {
        this, [](TDataSet &d) {
            // The key of a new settings row comes from the session's company, so the screen
            // doesn't have to fill it in.
            d.FieldByName(QStringLiteral("confcteempparcod")).SetAsInteger(Sessao.CodigoEmpresa);
        }};
    QConfCTe->BeforePost = {this, [this](TDataSet &) { VerificaCamposObrigatorios(*DsConfCTe); }};
}

TDMConfCTe::~TDMConfCTe() = default;

// Loads the settings of one company. A company without a row gives an empty query, and a row then
// inserted gets its key from the OnNewRecord handler.
void TDMConfCTe::Abrir(int empresa)
{
    QConfCTe->Close();
    QConfCTe->Params()[0].SetAsInteger(empresa);
    QConfCTe->Open();
}
