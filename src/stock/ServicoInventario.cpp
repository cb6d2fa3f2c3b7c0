#include "stock/ServicoInventario.h"

#include "core/data/Conexao.h"
#include "core/data/ConsultaSQL.h"
#include "core/data/ControleTransacao.h"
#include "platform/db/TDatabase.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Variant.h"
#include "sales/ParecerDesconto.h"

namespace {

// The slot column of count 1 or 2 (never built from typed text).
QString ColunaContagem(int contagem)
{
    if (contagem != 1 && contagem != 2)
        throw Exception(QStringLiteral("Contagem inválida: %1.").arg(contagem));
    return QStringLiteral("inv_funparcod_contando_%1").arg(contagem);
}

} // namespace

QString TServicoInventario::MensagemInventarioAberto()
{
    return QStringLiteral("Primeiramente finalize o processo de contagem que está aberto!");
}

QStringList TServicoInventario::VerificaAbertura(int empresa, bool parcial)
{
    QStringList recusas;
    if (ExisteRegistroSQL(QStringLiteral("select inv_id from inventario where inv_sta='AB' and "
                                         "inv_empparcod = :0 limit 1"),
                          empresa))
        recusas << MensagemInventarioAberto();
    if (parcial)
        return recusas;
    const Variant pedidos = RetornaValorSQL(
        QStringLiteral("select count(*) filter (where pvsta = 'AA'), count(*) filter (where pvsta "
                       "= 'SP'), count(*) filter (where pvsta = 'MP') from pv where pvempparcod "
                       "= :0 and pvsta in ('AA','SP','MP') and coalesce(pvsit,'') <> "
                       "'DIGITANDO'"),
        empresa);
    if (pedidos[0].AsInteger() + pedidos[1].AsInteger() + pedidos[2].AsInteger() > 0)
        recusas << QStringLiteral("Inventário não pode ser aberto pois existem pedidos em "
                                  "andamento.\r\n") +
                       pedidos[0].AsString() + QStringLiteral(": APROVADOS\r\n") +
                       pedidos[1].AsString() + QStringLiteral(": EM SEPARAÇÃO\r\n") +
                       pedidos[2].AsString() +
                       QStringLiteral(": EM CARREGAMENTO(S)\r\nÉ necessário finalizar os pedidos "
                                      "para dar andamento ao processo de inventário.");
    if (ExisteRegistroSQL(QStringLiteral("select 1 from est where estempparcod = :0 and "
                                         "estqtdebloq > 0 limit 1"),
                          empresa))
        recusas << QStringLiteral("Existem produtos com estoque aguardando atualização da "
                                  "entrada.\r\n") +
                       RetornaValorSQL(QStringLiteral("select count(*) from nf where nfempparcod "
                                                      "= :0 and nfsta = 'NA'"),
                                       empresa)
                           .AsString() +
                       QStringLiteral(": NOTAS\r\nÉ necessário primeiro realizar a liberação do "
                                      "estoque das notas de entrada.\r\nAcesse rotina \"404 - "
                                      "Atualização de Entrada\".");
    if (ExisteRegistroSQL(QStringLiteral("select 1 from est where estempparcod = :0 and "
                                         "estqtdediverg > 0 limit 1"),
                          empresa))
        recusas << QStringLiteral("Existem produtos com estoque 'DIVERGENTE'.\r\nÉ necessário "
                                  "analizar os produtos para dar andamento ao processo de "
                                  "inventário.");
    return recusas;
}

int TServicoInventario::AbreInventario(int empresa, int usuario, bool parcial,
                                       const TFiltroInventario &filtro)
{
    const QStringList recusas = VerificaAbertura(empresa, parcial);
    if (!recusas.isEmpty())
        throw Exception(recusas.join(QStringLiteral("\r\n")));

    TEscopoTransacao transacao(&filtro);
    int codigo = 0;
    try {
        codigo = RetornaValorSQL(
                     QStringLiteral("insert into inventario (inv_empparcod,inv_dt,inv_usrid,"
                                    "inv_sta,inv_ultcont,inv_parcial) values (:0,now(),:1,'AB',"
                                    "(select max(inv_id) from inventario where inv_sta = 'FA' and "
                                    "inv_empparcod = :2),:3) returning inv_id"),
                     VarArrayOf({empresa, usuario, empresa,
                                 parcial ? QStringLiteral("S") : QStringLiteral("N")}))
                     .AsInteger();
    } catch (const EDatabaseError &e) {
        if (e.SqlState() == QLatin1String("23505"))
            throw Exception(MensagemInventarioAberto());
        throw;
    }

    // The items: every condition bound, in the order the placeholders appear.
    QList<Variant> valores{codigo, empresa};
    auto parametro = [&valores](const Variant &v) {
        valores << v;
        return QStringLiteral(":%1").arg(valores.size() - 1);
    };
    QString sql = QStringLiteral(
        "insert into itens_inventario (i_inv_id, i_proid, i_estempparcod) select :0, estprocod, "
        "estempparcod from est join pro on procod = estprocod join fpe on fpeprocod = procod and "
        "fpeempparcod = estempparcod and fpetipo = 'P' where estempparcod = :1 and "
        "coalesce(estforalinha,'N') = 'N' ");
    const std::pair<int, const char *> condicoes[] = {
        {filtro.Fornecedor, "fpeforparcod"}, {filtro.Aplicacao, "estappcod"},
        {filtro.Departamento, "prodeppcod"}, {filtro.Secao, "prosecpcod"},
        {filtro.Categoria, "procatcod"},     {filtro.Subcategoria, "proscatcod"},
        {filtro.Marca, "promarcascod"},      {filtro.Familia, "profamcod"}};
    for (const auto &[codigoFiltro, coluna] : condicoes)
        if (codigoFiltro > 0)
            sql += QStringLiteral("and ") + QString::fromLatin1(coluna) + QStringLiteral(" = ") +
                   parametro(codigoFiltro) + QLatin1Char(' ');
    if (filtro.SomenteDisponiveis)
        sql += QStringLiteral("and estdispven = 'S' ");
    if (!filtro.Produtos.empty())
        sql += QStringLiteral("and procod = any (cast(") +
               parametro(ListaInteirosSQL(filtro.Produtos)) + QStringLiteral(" as integer[])) ");
    if (dbvux().Execute(sql, VarArrayOf(valores)) == 0)
        throw Exception(QStringLiteral("Não foram encontrados produtos para os filtros "
                                       "selecionados.\r\rVerifique os filtros e selecione "
                                       "novamente.\r\rVerifique se os produtos selecionas tem pelo "
                                       "menos um FORNECEDOR cadastrado."));
    // Every lot of every stocked product of the company, whatever the filters.
    ExecutaSQL(QStringLiteral("insert into ilotes_inventario (ilinvcod,ilprocod,illotecod,"
                              "ilestempparcod) select :0,loteprocod,lotecod,estempparcod from est "
                              "join lote on loteprocod = estprocod and estempparcod = :1"),
               VarArrayOf({codigo, empresa}));
    transacao.Confirmar();
    return codigo;
}

void TServicoInventario::TomaContagem(int inventario, int contagem, int usuario)
{
    const QString coluna = ColunaContagem(contagem);
    if (dbvux().Execute(QStringLiteral("update inventario set ") + coluna +
                            QStringLiteral(" = :0 where inv_id = :1 and inv_sta = 'AB' and ") +
                            coluna + QStringLiteral(" in (0, :2)"),
                        VarArrayOf({usuario, inventario, usuario})) > 0)
        return;
    const Variant dono = RetornaValorSQL(
        QStringLiteral("select i.") + coluna +
            QStringLiteral(", p.pardes from inventario i left join par p on p.parcod = i.") +
            coluna + QStringLiteral(" where i.inv_id = :0"),
        inventario);
    if (!dono.IsArray() || dono[0].AsInteger() <= 0)
        throw Exception(QStringLiteral("Não há nenhuma contagem em aberto."));
    throw Exception(
        QStringLiteral("A contagem %1 já está sendo realizada pelo usuário: ").arg(contagem) +
        dono[0].AsString() + QStringLiteral(" - ") + dono[1].AsString());
}

void TServicoInventario::LiberaContagem(int inventario, int contagem, int usuario)
{
    const QString coluna = ColunaContagem(contagem);
    ExecutaSQL(QStringLiteral("update inventario set ") + coluna +
                   QStringLiteral(" = 0 where inv_id = :0 and ") + coluna + QStringLiteral(" = :1"),
               VarArrayOf({inventario, usuario}));
}
