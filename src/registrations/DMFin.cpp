#include "registrations/DMFin.h"

#include "core/data/Conexao.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TQuery.h"
#include "platform/db/TUpdateSQL.h"
#include "registrations/FormTDVNF.h"
#include "registrations/FormTabelaSimples.h"
#include "registrations/FormTmex.h"

#include <QCoreApplication>

QPointer<TDMFin> DMFin;

TDMFin::TDMFin(QObject *owner) : QObject(owner)
{
    setObjectName(QStringLiteral("DMFin"));
    DMFin = this;

    QueryTDVNF = new TQuery(&dbvux(), this);
    QueryTDVNF->setObjectName(QStringLiteral("QueryTDVNF"));
    QueryTDVNF->SQL().SetText(QStringLiteral("select * from tdvnf where tdvnf_id = :0"));
    QueryTDVNF->AddField(QStringLiteral("tdvnf_id"), ftInteger)
        .SetDisplayLabel(QStringLiteral("ID"));
    QueryTDVNF->AddField(QStringLiteral("tdvnf_descricao"), ftString, 254)
        .SetDisplayLabel(QStringLiteral("Descrição"));
    QueryTDVNF->AddField(QStringLiteral("tdvnf_penalidade"), ftFloat)
        .SetDisplayLabel(QStringLiteral("% Penalidade"));
    QueryTDVNF->AddField(QStringLiteral("tdvnf_trataavaria"), ftString, 1)
        .SetDisplayLabel(QStringLiteral("Trata avarias"));
    QueryTDVNF->SetCachedUpdates(true);

    // The insert and update statements are rebuilt from the changed fields before each post.
    UsTDVNF = new TUpdateSQL(this);
    UsTDVNF->setObjectName(QStringLiteral("UsTDVNF"));
    UsTDVNF->InsertSQL().SetText(
        QStringLiteral("insert into tdvnf (tdvnf_id, tdvnf_descricao, tdvnf_penalidade, "
                       "tdvnf_trataavaria) values (:tdvnf_id, :tdvnf_descricao, "
                       ":tdvnf_penalidade, :tdvnf_trataavaria)"));
    UsTDVNF->ModifySQL().SetText(
        QStringLiteral("update tdvnf set tdvnf_descricao = :tdvnf_descricao, tdvnf_penalidade = "
                       ":tdvnf_penalidade, tdvnf_trataavaria = :tdvnf_trataavaria where tdvnf_id = "
                       ":OLD_tdvnf_id"));
    UsTDVNF->DeleteSQL().SetText(
        QStringLiteral("delete from tdvnf where tdvnf_id = :OLD_tdvnf_id"));
    QueryTDVNF->SetUpdateObject(UsTDVNF);

    DsTDVNF = new TDataSource(this);
    DsTDVNF->setObjectName(QStringLiteral("DsTDVNF"));
    DsTDVNF->SetDataSet(QueryTDVNF);

    QTmex = new TQuery(&dbvux(), this);
    QTmex->setObjectName(QStringLiteral("QTmex"));
    QTmex->SQL().SetText(QStringLiteral("select * from tme where tmecod = :0"));
    QTmex->AddField(QStringLiteral("tmecod"), ftInteger).SetDisplayLabel(QStringLiteral("Código"));
    QTmex->AddField(QStringLiteral("tmedes"), ftString, 40)
        .SetDisplayLabel(QStringLiteral("Descrição"))
        .SetRequired(true);
    QTmex->AddField(QStringLiteral("tmettme"), ftString, 1)
        .SetDisplayLabel(QStringLiteral("Utilidade"))
        .SetRequired(true);
    QTmex->SetCachedUpdates(true);

    UsTmex = new TUpdateSQL(this);
    UsTmex->setObjectName(QStringLiteral("UsTmex"));
    UsTmex->InsertSQL().SetText(QStringLiteral(
        "insert into tme (tmecod, tmedes, tmettme) values (:tmecod, :tmedes, :tmettme)"));
    UsTmex->ModifySQL().SetText(QStringLiteral(
        "update tme set tmedes = :tmedes, tmettme = :tmettme where tmecod = :OLD_tmecod"));
    UsTmex->DeleteSQL().SetText(QStringLiteral("delete from tme where tmecod = :OLD_tmecod"));
    QTmex->SetUpdateObject(UsTmex);

    DSTmex = new TDataSource(this);
    DSTmex->setObjectName(QStringLiteral("DSTmex"));
    DSTmex->SetDataSet(QTmex);

    QueryTC = new TQuery(&dbvux(), this);
    QueryTC->setObjectName(QStringLiteral("QueryTC"));
    QueryTC->SQL().SetText(QStringLiteral("select tccod, tcdes from tc where tccod = :0"));
    QueryTC->AddField(QStringLiteral("tccod"), ftInteger).SetDisplayLabel(QStringLiteral("Código"));
    QueryTC->AddField(QStringLiteral("tcdes"), ftString, 40)
        .SetDisplayLabel(QStringLiteral("Descrição"));
    DsTC = new TDataSource(this);
    DsTC->setObjectName(QStringLiteral("DsTC"));
    DsTC->SetDataSet(QueryTC);

    TTabelaSimples devolucao;
    devolucao.Tabela = QStringLiteral("tdvnf");
    devolucao.Chave = QStringLiteral("tdvnf_id");
    devolucao.Sequencia = QStringLiteral("seq_tdvnf");
    devolucao.PrimeiroCampo = QStringLiteral("tdvnf_descricao");
    LigaEventosTabelaSimples(this, QueryTDVNF, DsTDVNF, devolucao,
                             []() -> TFormTabelaSimples * { return FormTDVNF.data(); });

    TTabelaSimples exclusao;
    exclusao.Tabela = QStringLiteral("tme");
    exclusao.Chave = QStringLiteral("tmecod");
    exclusao.Sequencia = QStringLiteral("seq_tme");
    exclusao.PrimeiroCampo = QStringLiteral("tmedes");
    LigaEventosTabelaSimples(this, QTmex, DSTmex, exclusao,
                             []() -> TFormTabelaSimples * { return FormTmex.data(); });
}

TDMFin::~TDMFin() = default;

TDMFin *ObtemDMFin()
{
    if (!DMFin)
        new TDMFin(QCoreApplication::instance());
    return DMFin;
}
