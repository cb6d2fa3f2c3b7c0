#include "registrations/DMVen.h"

#include "core/controls/UtilTela.h"
#include "core/data/AtualizacoesCache.h"
#include "core/data/Conexao.h"
#include "core/data/ConsultaSQL.h"
#include "core/data/MontaSQLGravacao.h"
#include "core/forms/RotinasCadastro.h"
#include "core/listings/EstadoLookup.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TQuery.h"
#include "platform/db/TUpdateSQL.h"
#include "platform/ui/Edit.h"
#include "platform/ui/SpeedButton.h"
#include "registrations/DMFin.h"
#include "registrations/FormPCred.h"
#include "registrations/FormPrac.h"
#include "registrations/FormRA.h"
#include "registrations/FormReg.h"
#include "registrations/FormRota.h"
#include "shell/Inicializacao.h"

#include <QCoreApplication>

QPointer<TDMVen> DMVen;

TDMVen::TDMVen(QObject *owner) : QObject(owner)
{
    setObjectName(QStringLiteral("DMVen"));
    DMVen = this;

    QueryPCred = new TQuery(&dbvux(), this);
    QueryPCred->setObjectName(QStringLiteral("QueryPCred"));
    QueryPCred->SQL().SetText(QStringLiteral("select * from pcred where pcredcod = :0"));
    QueryPCred->AddField(QStringLiteral("pcredcod"), ftInteger)
        .SetDisplayLabel(QStringLiteral("Código"));
    QueryPCred->AddField(QStringLiteral("pcreddes"), ftString, 40)
        .SetDisplayLabel(QStringLiteral("Descrição"))
        .SetRequired(true);
    QueryPCred->AddField(QStringLiteral("pcredorg"), ftString, 2)
        .SetDisplayLabel(QStringLiteral("Órgão"));
    QueryPCred->SetCachedUpdates(true);

    UsPCred = new TUpdateSQL(this);
    UsPCred->setObjectName(QStringLiteral("UsPCred"));
    UsPCred->ModifySQL().SetText(QStringLiteral(
        "update pcred set pcredcod = :pcredcod, pcreddes = :pcreddes, pcredorg = :pcredorg "
        "where pcredcod = :OLD_pcredcod"));
    UsPCred->InsertSQL().SetText(QStringLiteral("insert into pcred (pcredcod, pcreddes, pcredorg) "
                                                "values (:pcredcod, :pcreddes, :pcredorg)"));
    UsPCred->DeleteSQL().SetText(
        QStringLiteral("delete from pcred where pcredcod = :OLD_pcredcod"));
    QueryPCred->SetUpdateObject(UsPCred);

    DsPCred = new TDataSource(this);
    DsPCred->setObjectName(QStringLiteral("DsPCred"));
    DsPCred->SetDataSet(QueryPCred);

    QueryPCred->OnNewRecord = {this, [this](TDataSet &d) { QueryPCredNewRecord(d); }};
    QueryPCred->BeforePost = {this, [this](TDataSet &d) { QueryPCredBeforePost(d); }};
    QueryPCred->AfterPost = {this, [this](TDataSet &d) { QueryPCredAfterPost(d); }};
    QueryPCred->AfterDelete = {this, [this](TDataSet &d) { QueryPCredAfterDelete(d); }};
    QueryPCred->AfterCancel = {this, [this](TDataSet &d) { QueryPCredAfterCancel(d); }};
    QueryPCred->AfterScroll = {this, [this](TDataSet &d) { QueryPCredAfterScroll(d); }};
    DsPCred->OnStateChange = {this, [this](QObject *s) { DsPCredStateChange(s); }};

    QueryReg = CriaQuery(QStringLiteral("QueryReg"),
                         QStringLiteral("select * from reg where regcod = :0"));
    QueryReg->AddField(QStringLiteral("regcod"), ftInteger)
        .SetDisplayLabel(QStringLiteral("Código"))
        .SetDisplayFormat(QStringLiteral("0000"));
    QueryReg->AddField(QStringLiteral("regfunparcod"), ftInteger)
        .SetDisplayLabel(QStringLiteral("Supervisor"))
        .SetRequired(true);
    UsReg = CriaUpdate(QStringLiteral("UsReg"), QueryReg, QStringLiteral("reg"),
                       QStringLiteral("regcod"), {QStringLiteral("regfunparcod")});
    DsReg = CriaFonte(QStringLiteral("DsReg"), QueryReg);

    QueryRota = CriaQuery(QStringLiteral("QueryRota"),
                          QStringLiteral("select * from rota where rotacod = :0"));
    QueryRota->AddField(QStringLiteral("rotacod"), ftInteger)
        .SetDisplayLabel(QStringLiteral("Código"))
        .SetDisplayFormat(QStringLiteral("000000"));
    QueryRota->AddField(QStringLiteral("rotades"), ftString, 40)
        .SetDisplayLabel(QStringLiteral("Descrição"))
        .SetRequired(true);
    UsRota = CriaUpdate(QStringLiteral("UsRota"), QueryRota, QStringLiteral("rota"),
                        QStringLiteral("rotacod"), {QStringLiteral("rotades")});
    DsRota = CriaFonte(QStringLiteral("DsRota"), QueryRota);

    QueryPrac = CriaQuery(QStringLiteral("QueryPrac"),
                          QStringLiteral("select * from prac where praccod = :0"));
    QueryPrac->AddField(QStringLiteral("praccod"), ftInteger)
        .SetDisplayLabel(QStringLiteral("Código"))
        .SetDisplayFormat(QStringLiteral("000000"));
    QueryPrac->AddField(QStringLiteral("pracdes"), ftString, 40)
        .SetDisplayLabel(QStringLiteral("Descrição"))
        .SetRequired(true);
    UsPrac = CriaUpdate(QStringLiteral("UsPrac"), QueryPrac, QStringLiteral("prac"),
                        QStringLiteral("praccod"), {QStringLiteral("pracdes")});
    dsPrac = CriaFonte(QStringLiteral("dsPrac"), QueryPrac);

    QueryRA =
        CriaQuery(QStringLiteral("QueryRA"), QStringLiteral("select * from ra where racod = :0"));
    QueryRA->AddField(QStringLiteral("racod"), ftInteger)
        .SetDisplayLabel(QStringLiteral("Código"))
        .SetDisplayFormat(QStringLiteral("00000"));
    QueryRA->AddField(QStringLiteral("rades"), ftString, 40)
        .SetDisplayLabel(QStringLiteral("Descrição"))
        .SetRequired(true);
    UsRA = CriaUpdate(QStringLiteral("UsRA"), QueryRA, QStringLiteral("ra"),
                      QStringLiteral("racod"), {QStringLiteral("rades")});
    DsRA = CriaFonte(QStringLiteral("DsRA"), QueryRA);

    LigaRegistro({QueryReg, DsReg, QStringLiteral("reg"), QStringLiteral("regcod"),
                  QStringLiteral("regfunparcod"),
                  []() -> TFormCadastroVenda * { return FormReg.data(); }, false,
                  [this](TDataSet &d) { QueryRegAfterScroll(d); }, [this] { DsRegStateChange(); }});
    LigaRegistro({QueryRota, DsRota, QStringLiteral("rota"), QStringLiteral("rotacod"),
                  QStringLiteral("rotades"),
                  []() -> TFormCadastroVenda * { return FormRota.data(); }, true, nullptr,
                  nullptr});
    LigaRegistro({QueryPrac, dsPrac, QStringLiteral("prac"), QStringLiteral("praccod"),
                  QStringLiteral("pracdes"),
                  []() -> TFormCadastroVenda * { return FormPrac.data(); }, false, nullptr,
                  nullptr});
    LigaRegistro({QueryRA, DsRA, QStringLiteral("ra"), QStringLiteral("racod"),
                  QStringLiteral("racod"), []() -> TFormCadastroVenda * { return FormRA.data(); },
                  false, nullptr, nullptr});
}

TQuery *TDMVen::CriaQuery(const QString &nome, const QString &sql)
{
    auto *query = new TQuery(&dbvux(), this);
    query->setObjectName(nome);
    query->SQL().SetText(sql);
    query->SetCachedUpdates(true);
    queries_ << query;
    return query;
}

TUpdateSQL *TDMVen::CriaUpdate(const QString &nome, TQuery *query, const QString &tabela,
                               const QString &chave, const QStringList &colunas)
{
    auto *us = new TUpdateSQL(this);
    us->setObjectName(nome);
    const QStringList todas = QStringList{chave} + colunas;
    QStringList atribuicoes;
    QStringList parametros;
    for (const QString &coluna : todas) {
        atribuicoes << coluna + QStringLiteral(" = :") + coluna;
        parametros << u':' + coluna;
    }
    us->ModifySQL().SetText(QStringLiteral("update ") + tabela + QStringLiteral(" set ") +
                            atribuicoes.join(QStringLiteral(", ")) + QStringLiteral(" where ") +
                            chave + QStringLiteral(" = :OLD_") + chave);
    us->InsertSQL().SetText(QStringLiteral("insert into ") + tabela + QStringLiteral(" (") +
                            todas.join(QStringLiteral(", ")) + QStringLiteral(") values (") +
                            parametros.join(QStringLiteral(", ")) + u')');
    us->DeleteSQL().SetText(QStringLiteral("delete from ") + tabela + QStringLiteral(" where ") +
                            chave + QStringLiteral(" = :OLD_") + chave);
    query->SetUpdateObject(us);
    return us;
}

TDataSource *TDMVen::CriaFonte(const QString &nome, TQuery *query)
{
    auto *fonte = new TDataSource(this);
    fonte->setObjectName(nome);
    fonte->SetDataSet(query);
    fontes_ << fonte;
    return fonte;
}

void TDMVen::AtualizaBotoesRegistro(const TRegistro &registro, bool direitosGlobais)
{
    TFormCadastroVenda *tela = registro.Tela();
    if (!tela)
        return;
    if (direitosGlobais)
        AtualizaBotoesToolbar(registro.Fonte, tela);
    else
        AtualizaBotoesToolbarPermissoes(registro.Fonte, tela, tela->DireitoIncluirTela(),
                                        tela->DireitoExcluirTela(), tela->DireitoAlterarTela());
}

void TDMVen::LigaRegistro(const TRegistro &r)
{
    r.Query->OnNewRecord = {this, [r](TDataSet &d) {
                                FocaCampoCodigo(d.FindField(r.CampoFoco));
                                d.FieldByName(r.Chave).SetAsInteger(0);
                            }};
    r.Query->BeforePost = {this, [r](TDataSet &d) {
                               MontaSQLGravacao(r.Fonte, r.Tabela, Variant(r.Chave));
                               if (d.State() == dsInsert)
                                   d.FieldByName(r.Chave).SetValue(
                                       RetornaValorSQL(QStringLiteral("select nextval ('seq_") +
                                                       r.Tabela + QStringLiteral("')")));
                           }};
    r.Query->AfterPost = {this, [r](TDataSet &) { AplicaAtualizacoesPendentes(*r.Fonte, true); }};
    r.Query->AfterDelete = {this, [r](TDataSet &d) {
                                try {
                                    AplicaAtualizacoesTransacao(*r.Fonte);
                                } catch (...) {
                                    // The refused delete never reached the database: the row comes
                                    // back.
                                    if (d.UpdatesPending())
                                        d.CancelUpdates();
                                    throw;
                                }
                                AtualizaBotoesRegistro(r, r.ToolbarDireitosGlobais);
                            }};
    r.Query->AfterCancel = {this, [r](TDataSet &d) {
                                // Every post is written at once: what is still pending after a
                                // cancel is a row whose write failed, which never reached the
                                // database.
                                if (d.UpdatesPending())
                                    d.CancelUpdates();
                                AtualizaBotoesRegistro(r, r.ToolbarDireitosGlobais);
                            }};
    r.Query->AfterScroll = {this, [r](TDataSet &d) {
                                if (TFormCadastroVenda *tela = r.Tela())
                                    MostraCodigoPainel(tela, &d);
                                if (r.AposRolar)
                                    r.AposRolar(d);
                            }};
    r.Fonte->OnStateChange = {this, [r](QObject *) {
                                  AtualizaBotoesRegistro(r, false);
                                  if (r.AposMudarEstado)
                                      r.AposMudarEstado();
                              }};
}

void TDMVen::QueryRegAfterScroll(TDataSet &)
{
    if (!FormReg)
        return;
    CarregaControlesSQL(
        QStringLiteral("select (select cast(('REGIONAL'||' '||pardes) as varchar(254)) as "
                       "Descrição from par where parcod=regfunparcod), (select pardes from par "
                       "where parcod=regfunparcod) from reg where regcod = :0"),
        QueryReg->FieldByName(QStringLiteral("regcod")).Value(),
        {FormReg->EditRegDes, FormReg->EditSupDes});
}

void TDMVen::DsRegStateChange()
{
    if (FormReg)
        FormReg->bbSup->SetEnabled(QueryReg->State() == dsInsert || QueryReg->State() == dsEdit);
}

TDMVen::~TDMVen() = default;

void TDMVen::AtualizaBotoesPCred()
{
    if (FormPCred)
        AtualizaBotoesToolbarPermissoes(DsPCred, FormPCred, FormPCred->DireitoIncluirTela(),
                                        FormPCred->DireitoExcluirTela(),
                                        FormPCred->DireitoAlterarTela());
}

void TDMVen::QueryPCredNewRecord(TDataSet &dataSet)
{
    FocaCampoCodigo(dataSet.FindField(QStringLiteral("pcreddes")));
    dataSet.FieldByName(QStringLiteral("pcredcod")).SetAsInteger(0);
}

void TDMVen::QueryPCredBeforePost(TDataSet &dataSet)
{
    MontaSQLGravacao(DsPCred, QStringLiteral("pcred"), Variant("pcredcod"));
    if (dataSet.State() == dsInsert)
        dataSet.FieldByName(QStringLiteral("pcredcod"))
            .SetValue(RetornaValorSQL(QStringLiteral("select nextval ('seq_pcred')")));
}

void TDMVen::QueryPCredAfterPost(TDataSet &)
{
    AplicaAtualizacoesPendentes(*DsPCred, true);
}

void TDMVen::QueryPCredAfterDelete(TDataSet &dataSet)
{
    try {
        AplicaAtualizacoesTransacao(*DsPCred);
    } catch (...) {
        if (dataSet.UpdatesPending())
            dataSet.CancelUpdates();
        throw;
    }
    AtualizaBotoesPCred();
}

void TDMVen::QueryPCredAfterCancel(TDataSet &dataSet)
{
    // Every post is written at once: what is still pending after a cancel is a row whose
    // write failed, which never reached the database.
    if (dataSet.UpdatesPending())
        dataSet.CancelUpdates();
    AtualizaBotoesPCred();
}

void TDMVen::QueryPCredAfterScroll(TDataSet &dataSet)
{
    if (FormPCred)
        MostraCodigoPainel(FormPCred, &dataSet);
}

void TDMVen::DsPCredStateChange(QObject *)
{
    AtualizaBotoesPCred();
}

TDMVen *ObtemDMVen()
{
    if (!DMVen)
        new TDMVen(QCoreApplication::instance());
    return DMVen;
}

void RegistrarDataModulesCadastros()
{
    RegistrarDataModuleInicial(QStringLiteral("TDMVen"),
                               [](QObject *dono) -> QObject * { return new TDMVen(dono); });
    RegistrarDataModuleInicial(QStringLiteral("TDMFin"),
                               [](QObject *dono) -> QObject * { return new TDMFin(dono); });
}
