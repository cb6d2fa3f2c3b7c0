/*
 * Loads and saves a single instalment through the query and update object of the base module. The
 * constructor declares the columns and then wraps the base's BeforePost handler, so a save runs
 * the base's step first and stamps the logged user after it. Cancelling is an ordinary edit and
 * save that changes the status, so it takes the same path. An instalment must be loaded before it
 * is cancelled.
 */
#include "finance/receivables/DMCprpg.h"

#include "core/data/Sessao.h"
#include "finance/receivables/ColunasTabela.h"
#include "platform/db/TQuery.h"
#include "platform/db/TUpdateSQL.h"

TDMCprpg::TDMCprpg(QObject *parent) : TDataModuleBase(parent)
{
    Q().setObjectName(QStringLiteral("Q"));
    // The number alone identifies nothing, since every account numbers its instalments from 1;
    // account and company complete the key. The parameters go number, account, company, the
    // reverse of the key list below.
    Q().SQL().SetText(QStringLiteral("select * from cprpg where cprpgcod = :0 and cprpgcprcod = :1 "
                                     "and cprpgcprempparcod = :2"));
    DeclaraColunasTabela(Q(), US(), QStringLiteral("cprpg"),
                         {
                             {"cprpgcod", ftInteger, 0},
                             {"cprpgparc", ftString, 250},
                             {"cprpgcprempparcod", ftInteger, 0},
                             {"cprpgcprcod", ftInteger, 0},
                             {"cprpgdvenc", ftDate, 0},
                             {"cprpgdvenco", ftDate, 0},
                             {"cprpgv", ftFloat, 0},
                             {"cprpgmultav", ftFloat, 0},
                             {"cprpgmultaperc", ftFloat, 0},
                             {"cprpgmoradiav", ftFloat, 0},
                             {"cprpgmoradiaperc", ftFloat, 0},
                             {"cprpgdescv", ftFloat, 0},
                             {"cprpgdescperc", ftFloat, 0},
                             {"cprpgtccod", ftInteger, 0},
                             {"cprpgtccodo", ftInteger, 0},
                             {"cprpgobs", ftMemo, 0},
                             {"cprpgobssit", ftMemo, 0},
                             {"cprpgsta", ftString, 1},
                             {"cprpgdbai", ftDate, 0},
                             {"cprpgdpag", ftDate, 0},
                             {"cprpgvbai", ftFloat, 0},
                             {"cprpgdevv", ftFloat, 0},
                             {"cprpgfunparcod", ftInteger, 0},
                             {"cprpgbancod", ftInteger, 0},
                             {"cprpgag", ftString, 10},
                             {"cprpgcc", ftString, 10},
                             {"cprpgnumdoc", ftString, 18},
                             {"cprpgsit", ftString, 2},
                             {"cprpgdsit", ftDateTime, 0},
                             {"cprpgcxcod", ftInteger, 0},
                             {"cprpgtdvchcod", ftInteger, 0},
                             {"cprpgreapdvch", ftString, 1},
                             {"cprpgstsequifax", ftString, 1},
                             {"cprpgcodo", ftInteger, 0},
                             {"cprpgefetcod", ftInteger, 0},
                             {"cprpgnn", ftString, 20},
                             {"cprpg_d_lanc", ftDate, 0},
                             {"cprpg_d_competencia", ftDate, 0},
                             {"cprpg_arq_remessa", ftString, 80},
                             {"cprpgobsbol", ftString, 254},
                             {"cprpgcedparcod", ftInteger, 0},
                             {"cprpgcedbolagced", ftString, 10},
                             {"cprpgcedbolccced", ftString, 10},
                             {"cprpgcedboldvag", ftInteger, 0},
                             {"cprpgcedboldvcc", ftInteger, 0},
                             {"cprpgbolimpresso", ftMemo, 0},
                             {"cprpg_notafiscal", ftMemo, 0},
                             {"cprpg_email_enviado", ftMemo, 0},
                         },
                         {QStringLiteral("cprpgcprempparcod"), QStringLiteral("cprpgcprcod"),
                          QStringLiteral("cprpgcod")});
    DataModuleCreate();
    SetNomeRegistro(QStringLiteral("a Parcela "));
    // The cheque's bank, the register and the assignor, when there are.
    SetReferenciasOpcionais({QStringLiteral("cprpgbancod"), QStringLiteral("cprpgcxcod"),
                             QStringLiteral("cprpgcedparcod")});

    // The handler in place at this point is copied and called first. One that the base installed
    // later would replace this wrapper, so this stays after DataModuleCreate.
    const TDataSetNotifyEvent antesBase = Q().BeforePost;
    Q().BeforePost = [this, antesBase](TDataSet &d) {
        if (antesBase)
            antesBase(d);
        QBeforePostCprpg(d);
    };
}

TDMCprpg::~TDMCprpg()
{
    // The handler captures this object, while the query belongs to the base and outlives this
    // destructor. Clearing it keeps a late post from reaching a half-destroyed object.
    Q().BeforePost = nullptr;
}

// Overwrites the field on each post, insert or edit, so it names the user of the last save and not
// the one who created the instalment. Running after the base's handler, it also wins over a value
// set there.
void TDMCprpg::QBeforePostCprpg(TDataSet &dataSet)
{
    dataSet.FieldByName(QStringLiteral("cprpgfunparcod")).SetAsInteger(Sessao.CodigoUsuario);
}

// The row is kept, not deleted: with status "X" it drops out of the instalment list that
// TDMCprCprpg loads. The result is that of Gravar.
bool TDMCprpg::CancelarParcela()
{
    Alterar();
    Q().FieldByName(QStringLiteral("cprpgsta")).SetAsString(QStringLiteral("X"));
    return Gravar(false);
}
