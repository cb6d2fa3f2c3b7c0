/*
 * Configures two record models, one for service types and one for launched services, and applies
 * the launch rules. A new service starts in state 'LA', and that same state is what the check
 * before saving and both service statements look for, so the value must stay the same in all of
 * them. The company and user come from the session, the launch time from the server.
 */
#include "transport/fleet/ModelosServico.h"

#include "core/data/ConsultaSQL.h"
#include "core/data/Sessao.h"
#include "platform/db/TDataSet.h"
#include "platform/db/TField.h"

void ModeloTipoServico::Configurar()
{
    SetNomeTabela(QStringLiteral("tipo_servico"));
    SetNomesChave(QStringLiteral("tservcod"));
    SetNomeSequencia(QStringLiteral("seq_tservico"));
    SetCampoChave(QStringLiteral("tservcod"));
    SetCampoDescricao(QStringLiteral("tservdes"));
    SetDescricaoRegistro(QStringLiteral("o Tipo de Servico"));
    SetSQLListagem(QStringLiteral("select tservcod,tservdes from tipo_servico order by tservdes"));
    // A like pattern must match the whole description, so partial searches need wildcards in the
    // value bound to :0.
    SetSQLPesquisa(QStringLiteral(
        "select tservcod,tservdes from tipo_servico where tservdes like :0 order by tservdes"));
}

QString TextoServicoEmAberto()
{
    return QStringLiteral("Já existe um serviço lançado com esse tipo que ainda não foi "
                          "realizado, é necessário primeiro realizar o serviço que está em "
                          "aberto.");
}

void ModeloServico::NovoRegistro(TDataSet &dataSet)
{
    // The base fills the row first, so the values set below are the ones that remain.
    ModeloBase::NovoRegistro(dataSet);
    dataSet.FieldByName(QStringLiteral("servempparcod")).SetAsInteger(Sessao.CodigoEmpresa);
    dataSet.FieldByName(QStringLiteral("servsta")).SetAsString(QStringLiteral("LA"));
    dataSet.FieldByName(QStringLiteral("servdtlanc")).SetAsDateTime(DataHoraServidor());
}

void ModeloServico::AntesGravar(TDataSet &dataSet)
{
    // The row's own code is excluded, so saving an open service again doesn't clash with itself.
    // With service 12 open for type 3, a new service of type 3 finds 12 and is refused, while
    // saving 12 finds nothing. The code goes in as an integer because comparing with a null would
    // match no row and let duplicates pass.
    const Variant aberto = RetornaValorSQL(
        QStringLiteral("select servcod from servico where servtservcod =:0 and servsta = 'LA' "
                       "and servempparcod =:1 and servcod <> :2"),
        VarArrayOf({dataSet.FieldByName(QStringLiteral("servtservcod")).Value(),
                    Sessao.CodigoEmpresa,
                    dataSet.FieldByName(QStringLiteral("servcod")).AsInteger()}));
    // A refusal adds its message and leaves before the user and status note are written to the
    // row.
    if (aberto.AsInteger() > 0) {
        AdicionaMensagem(TextoServicoEmAberto());
        return;
    }
    dataSet.FieldByName(QStringLiteral("servfunparcod")).SetAsInteger(Sessao.CodigoUsuario);
    dataSet.FieldByName(QStringLiteral("serv_sta_obs"))
        .SetAsString(QStringLiteral("Serviço lancado na tela de lancamento de servico."));
}

void ModeloServico::Configurar()
{
    SetNomeTabela(QStringLiteral("servico"));
    // The key pairs code with company, while the sequence and key field below concern the code
    // alone.
    SetNomesChave(VarArrayOf({QStringLiteral("servcod"), QStringLiteral("servempparcod")}));
    SetNomeSequencia(QStringLiteral("seq_servico"));
    SetCampoChave(QStringLiteral("servcod"));
    SetCampoDescricao(QStringLiteral("servcod"));
    SetDescricaoRegistro(QStringLiteral("o Servico"));
    // The inner join supplies the description, which is kept in tipo_servico, and drops services
    // whose type has no row there.
    SetSQLListagem(QStringLiteral(
        "select s.servcod,s.servempparcod,t.tservdes as Descrição,s.servdtlanc,s.servsta,"
        "s.servkmlanc from servico s join tipo_servico t on t.tservcod = s.servtservcod where "
        "s.servsta = 'LA' order by t.tservdes"));
    SetSQLPesquisa(QStringLiteral(
        "select s.servcod,s.servempparcod,t.tservdes as Descricao from servico s join "
        "tipo_servico t on t.tservcod = s.servtservcod where s.servsta = 'LA' and t.tservdes "
        "like :0 order by t.tservdes"));
}
