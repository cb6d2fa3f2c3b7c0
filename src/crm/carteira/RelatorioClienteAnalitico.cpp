/*
 * Defines the analytical client listing as a layout plus one SQL statement. The statement yields
 * eighteen label and value rows per client; the listing groups them under the client's code and
 * name and prints them in a fixed order. Two helpers build the SQL fragments for money and
 * addresses, and their arguments are column names written in this file, never typed values. The
 * definition is built once at registration, while its query lambda receives the parameters of each
 * run.
 */
#include "crm/carteira/RelatorioClienteAnalitico.h"

#include "core/printing/ListagemRelatorio.h"

namespace {

// A money value as the sheet prints it: "1234,56"; empty for none.
QString Valor(const char *coluna)
{
    // The format gives at least one whole digit and two decimals: 0 becomes "0,00" and 1234.5
    // becomes "1234,50". A null stays null through to_char and replace, so coalesce turns it into
    // an empty text.
    return QStringLiteral("coalesce(replace(to_char(%1, 'FM9999999990.00'), '.', ','), '')")
        .arg(QLatin1String(coluna));
}

// An address: street, district, postal code and "municipality/state".
QString Endereco(const char *rua, const char *bairro, const char *cep, const char *municipio)
{
    // Blank parts become null and concat_ws skips nulls, so no stray separator appears: 'RUA B',
    // 'CENTRO', no postal code and no municipality give "RUA B - CENTRO". With all four missing
    // the result is an empty text, not null.
    return QStringLiteral("concat_ws(' - ', nullif(trim(%1), ''), nullif(trim(%2), ''), "
                          "nullif(trim(%3), ''), (select concat_ws('/', mundes, munufsigla) from "
                          "mun where muncod = %4))")
        .arg(QLatin1String(rua), QLatin1String(bairro), QLatin1String(cep),
             QLatin1String(municipio));
}

} // namespace

std::shared_ptr<TListagemRelatorio> ListagemClienteAnalitico()
{
    auto l = std::make_shared<TListagemRelatorio>();
    l->Titulo = QStringLiteral("Listagem Analítica de Clientes");
    l->Colunas = {{QStringLiteral("Informação"), QStringLiteral("informacao"), 4.5},
                  {QStringLiteral("Valor"), QStringLiteral("valor"), 14}};
    // The code after the name keeps two clients with the same name in separate groups.
    l->Agrupamentos = {{QStringLiteral("Cliente"), QStringLiteral("cliente"),
                        QStringLiteral("Cliente"), QStringLiteral("c.pardes, c.parcod")}};
    l->Ordens = {{QString(), QStringLiteral("v.ordem")}};
    l->Consulta = [](const TParametrosRelatorio &p) {
        // The left joins keep clients without an area, group or portfolio. Missing values fall
        // back to an empty text, so such a client still gets all eighteen lines; the number that
        // opens each line is its print position.
        TConsultaRelatorio c(
            QStringLiteral(
                "select c.parcod || ' - ' || c.pardes as cliente, v.informacao, v.valor\n"
                "from cli\n"
                "join par c on c.parcod = cliparcod\n"
                "left join area_venda on av_codigo = cli_av_codigo\n"
                "left join cliente_grupo on cg_codigo = cli_cg_codigo\n"
                "left join clicart on clicartcod = cliclicartcod\n"
                "cross join lateral (values\n"
                "  (1, 'Fantasia', coalesce(c.parfan, '')),\n"
                "  (2, 'CNPJ/CPF', coalesce(c.parcnpjcpf, '')),\n"
                "  (3, 'Inscrição Estadual', coalesce(c.parierg, '')),\n"
                "  (4, 'Endereço de Cadastro', %1),\n"
                "  (5, 'Endereço de Entrega', %2),\n"
                "  (6, 'Endereço de Cobrança', %3),\n"
                "  (7, 'Fones', concat_ws(' / ', nullif(trim(c.parfone), ''), "
                "nullif(trim(c.parcel), ''), nullif(trim(c.parfax), ''))),\n"
                "  (8, 'e-mail', coalesce(c.paremail, '')),\n"
                "  (9, 'Vendedor', coalesce((select parcod || ' - ' || pardes from par where "
                "parcod = clircaparcod), '')),\n"
                "  (10, 'Vendedores Alternativos', coalesce((select string_agg(parcod || ' - ' "
                "|| pardes, ', ' order by pardes) from clirca join par on parcod = "
                "clircarcaparcod where clircacliparcod = cliparcod), '')),\n"
                "  (11, 'Área de Venda', coalesce(av_descricao, '')),\n"
                "  (12, 'Grupo', coalesce(cg_descricao, '')),\n"
                "  (13, 'Carteira', coalesce(clicartdes, '')),\n"
                "  (14, 'Limite de Crédito', %4),\n"
                "  (15, 'Valor Mínimo p/ Boleto', %5),\n"
                "  (16, 'Valor Mínimo p/ Pedido', %6),\n"
                "  (17, 'Última Compra', coalesce(to_char(cliducomp, 'DD/MM/YYYY'), '')),\n"
                "  (18, 'Maior Atraso', coalesce((select max(f_atraso(docdbai, docdvenc, "
                "docdpag))::text from doc where docdevparcod = cliparcod and doctipo in "
                "('CRC','CRO') and docsta not in ('BA','RN','EX')), ''))\n"
                ") as v(ordem, informacao, valor)")
                .arg(Endereco("c.parrua", "c.parbai", "c.parcep", "c.parmuncod"),
                     Endereco("cliruaent", "clibaient", "clicepent", "climuncodent"),
                     Endereco("cliruacob", "clibaicob", "clicepcob", "climuncodcob"),
                     Valor("clilim"), Valor("cli_valorminbol"), Valor("cli_valorminped")));
        // The only filter by client: the codes are read as integers from P_CLI.
        c.Em(QStringLiteral("cliparcod"), p.Inteiros(QStringLiteral("P_CLI")));
        return c;
    };
    return l;
}

void RegistrarRelatorioClienteAnalitico()
{
    RegistrarListagemRelatorio(QStringLiteral("ov_lista_cliente_analitico"),
                               ListagemClienteAnalitico());
}
