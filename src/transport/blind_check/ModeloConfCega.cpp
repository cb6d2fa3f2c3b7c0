/*
 * Settles whether checks go by loading or by order, then uses that choice for the SQL, the new
 * record and the header lookup. Configurar has to run first: until then tipo_ and modo_ are 0,
 * meaning by order and without unit reading. NovoRegistro stamps both settings on the new row.
 * DadosCabecalho, LiberarCarregamento and LiberarPedido take their document from the dataset's
 * current row and hand it to TServicoConfCega, so the dataset must stand on the check concerned.
 */
#include "transport/blind_check/ModeloConfCega.h"

#include "core/data/ConsultaSQL.h"
#include "core/data/Sessao.h"
#include "platform/db/TDataSet.h"
#include "platform/db/TField.h"

int ModeloConfCega::Campo(const char *nome) const
{
    return DataSet()->FieldByName(QString::fromLatin1(nome)).AsInteger();
}

void ModeloConfCega::Configurar()
{
    SetNomesChave(
        VarArrayOf({Variant(QStringLiteral("cccod")), Variant(QStringLiteral("ccempparcod"))}));
    SetNomeTabela(QStringLiteral("confcega"));
    SetNomeSequencia(QStringLiteral("confcega_cccod_seq"));
    SetCampoChave(QStringLiteral("cccod"));
    SetDescricaoRegistro(QStringLiteral("a Conferência"));
    // Set before the SQL is chosen, because PorCarregamento() tests tipo_; were it still 0, a
    // company that checks by loading would get the order statements.
    tipo_ = TServicoConfCega::PorCarregamento(Sessao.CodigoEmpresa) ? 1 : 0;
    modo_ = TServicoConfCega::LeituraUnitaria(Sessao.CodigoEmpresa) ? 1 : 0;
    const QString empresa = QString::number(Sessao.CodigoEmpresa);
    if (PorCarregamento()) {
        SetSQLListagem(QStringLiteral("select cccod,carcod as Carregamento,carsta as Sta from "
                                      "confcega join car on carcod = cccarcod and carempparcod "
                                      "= ccempparcod order by cccod"));
        // The loading number is cast to text so that like can compare it with a pattern; :0
        // remains a placeholder, while the company code, an integer, is joined into the statement.
        SetSQLPesquisa(QStringLiteral("select cccod,carcod as Carregamento,carsta as Sta from "
                                      "confcega join car on carcod = cccarcod and carempparcod "
                                      "= ccempparcod where ccsta <> 'EX' and ccempparcod = ") +
                       empresa +
                       QStringLiteral(" and cast(carcod as varchar(254)) like :0 and carsta = "
                                      "'MP' order by cccod desc"));
    } else {
        SetSQLListagem(QStringLiteral("select cccod,pvcod,pardes from confcega join pv on pvcod "
                                      "= ccpvcod and pvempparcod = ccempparcod join par on "
                                      "parcod = pvcliparcod order by cccod"));
        SetSQLPesquisa(QStringLiteral("select cccod,ccempparcod,pvcod as Pedido,pardes as "
                                      "Cliente from confcega join pv on pvcod = ccpvcod and "
                                      "pvempparcod = ccempparcod join par on parcod = "
                                      "pvcliparcod where ccsta <> 'EX' and ccempparcod = ") +
                       empresa +
                       QStringLiteral(" and cast(pvcod as varchar(254)) like :0 and pvsta in "
                                      "('MP') order by cccod desc"));
    }
}

void ModeloConfCega::NovoRegistro(TDataSet &dataSet)
{
    dataSet.FieldByName(QStringLiteral("ccempparcod")).SetAsInteger(Sessao.CodigoEmpresa);
    dataSet.FieldByName(QStringLiteral("ccdata")).SetAsDateTime(DataHoraServidor());
    dataSet.FieldByName(QStringLiteral("ccsta")).SetAsString(QStringLiteral("AA"));
    // The user's code is stored when par has a row for it and 0 otherwise, so the check does not
    // name a code absent from par.
    const bool existe = ExisteRegistroSQL(
        QStringLiteral("select parcod from par where parcod = :0"), Sessao.CodigoUsuario);
    dataSet.FieldByName(QStringLiteral("ccfunparcod"))
        .SetAsInteger(existe ? Sessao.CodigoUsuario : 0);
    dataSet.FieldByName(QStringLiteral("cc_tipo_conf_cega")).SetAsInteger(tipo_);
    dataSet.FieldByName(QStringLiteral("cc_modo_produto")).SetAsInteger(modo_);
    // The document column of the other kind gets 0: in a check by loading ccpvcod becomes 0 and
    // cccarcod is left for the loading chosen later.
    dataSet.FieldByName(PorCarregamento() ? QStringLiteral("ccpvcod") : QStringLiteral("cccarcod"))
        .SetAsInteger(0);
}

TCabecalhoConfCega ModeloConfCega::DadosCabecalho() const
{
    return TServicoConfCega::DadosCabecalho(PorCarregamento(), Campo("ccempparcod"),
                                            PorCarregamento() ? Campo("cccarcod")
                                                              : Campo("ccpvcod"));
}

void ModeloConfCega::LiberarCarregamento(const QList<TPedidoVolume> &volumes, const QString &texto)
{
    // The loading comes from the current row but the company from the session, whereas
    // DadosCabecalho reads both from the row.
    TServicoConfCega::LiberarCarregamento(Sessao.CodigoEmpresa, Campo("cccarcod"), volumes, texto);
}

void ModeloConfCega::LiberarPedido(int volume, const QString &texto)
{
    TServicoConfCega::LiberarPedido(Sessao.CodigoEmpresa, Campo("ccpvcod"), volume, texto);
}

void ModeloConfCega::LiberarUmPedido(int pedido, int volume, const QString &texto)
{
    // The order is passed in because in a check by loading NovoRegistro has set the row's own
    // ccpvcod to 0.
    TServicoConfCega::LiberarUmPedido(Sessao.CodigoEmpresa, pedido, volume, texto);
}
