/*
 * Builds the lookup statements, the seller restriction and the report requests that the query
 * screens share. Each lookup function returns one of two statements: by code, where :0 is the
 * exact code, or a listing, where :0 is a LIKE pattern. The wildcards are not added here, so they
 * must come in the bound value. Report parameters travel as text lines, written by
 * ParametrosRelatorioConsulta and split again by ImprimeRelatorioConsulta.
 */
#include "sales_queries/UtilTelasConsulta.h"

#include "core/data/ConsultaSQL.h"
#include "core/data/Sessao.h"
#include "core/forms/FormConsulta.h"
#include "core/listings/CriadorLookup.h"
#include "platform/db/TQuery.h"
#include "platform/rtl/Exceptions.h"
#include "platform/ui/ComboBox.h"
#include "platform/ui/Edit.h"
#include "platform/ui/SpeedButton.h"
#include "shell/ModeloPrivAcaoUsuario.h"

TComboBox *ComboStatusOperacao(QWidget *pai)
{
    return ComboConsulta(pai, "ComboSta",
                         {QStringLiteral("Todas"), QStringLiteral("GC e C"),
                          QStringLiteral("GC e G"), QStringLiteral("G e C"), QStringLiteral("G"),
                          QStringLiteral("GC"), QStringLiteral("C")});
}

QString SQLLookupClientePV(bool porCodigo)
{
    // Both forms leave out a client whose parsit is 'I', and also one whose parsit is null,
    // because a comparison with null is not true in SQL.
    return porCodigo ? QStringLiteral("select pardes from par join cli on cliparcod = parcod "
                                      "where parcod=:0 and parsit<>'I'")
                     : QStringLiteral("select parcod,pardes as Descrição,parcnpjcpf as CPF from "
                                      "par join cli on cliparcod = parcod  where pardes like :0 "
                                      "and parsit<>'I' order by pardes;");
}

QString SQLLookupRcaPV(bool porCodigo)
{
    return porCodigo ? QStringLiteral("select pardes as rca from par join rca on rcaparcod = "
                                      "parcod and rcaparcod =:0 ")
                     : QStringLiteral("select distinct rcaparcod,pardes as rca from par join "
                                      "rca on rcaparcod = parcod and pardes like :0 order by "
                                      "RCA");
}

QString SQLLookupProdutoPV(bool porCodigo)
{
    return porCodigo ? QStringLiteral("select prodes from pro where procod = :0")
                     : QStringLiteral("select procod as Código, prodes as Descricao from pro "
                                      "where prodes like :0 order by prodes limit 100");
}

QString SQLLookupEmbalagemPV(bool porCodigo, bool comProduto, int produto)
{
    // The product is a typed code: written as a number, never pasted.
    const QString filtro =
        comProduto ? QStringLiteral(" and uveprocod = %1").arg(produto) : QString();
    // With product 57 both forms end their condition with "and uveprocod = 57", and :0 stays the
    // only parameter to bind. Without a product the listing gains a third column, uveprocod, to
    // tell apart packagings of different products.
    return porCodigo ? QStringLiteral("select uvedes from uve where uvecod = :0 ") + filtro
                     : QStringLiteral("select uvecod as Codigo,          uvedes as Descrição ") +
                           (comProduto ? QString() : QStringLiteral(" ,uveprocod as Produto ")) +
                           QStringLiteral("from uve where uvedes like :0") + filtro +
                           QStringLiteral(" order by uvedes");
}

QString SQLLookupOpnfPV(bool porCodigo, const QString &ordem)
{
    // The listing searches this joined text and not opnfdes alone, so a pattern can also match the
    // status, as "%- GC" does. A null description or status makes the whole text null, and that
    // operation drops out of the listing.
    const QString descricao =
        QStringLiteral("Cast(opnfdes||' '||'-'||' '||Cast(opnfsta as varchar(2)) as varchar(254))");
    // `ordem` becomes part of the statement's text, since a bound value cannot name a sort column;
    // the form by code ignores it.
    return porCodigo ? QStringLiteral("select ") + descricao +
                           QStringLiteral(" as Descrição from opnf where opnfcod=:0 ")
                     : QStringLiteral("select opnfcod, ") + descricao +
                           QStringLiteral(" as Descrição from opnf where ") + descricao +
                           QStringLiteral(" like :0 order by ") + ordem;
}

void RestringeAoProprioVendedor(TEdit *codigo, TEdit *nome, TCriadorLookup *lookup)
{
    if (ModeloPrivAcaoUsuario::VisualizarVendaDeTerceiros())
        return;
    // The user's code doubles as the seller code here, both as the filter's value and as the
    // rcaparcod that finds the name.
    codigo->SetText(QString::number(Sessao.CodigoUsuario));
    nome->SetText(RetornaValorSQL(QStringLiteral("select pardes as rca from par join rca on "
                                                 "rcaparcod = parcod and rcaparcod =:0 "),
                                  Sessao.CodigoUsuario)
                      .AsString());
    codigo->SetReadOnly(true);
    // A screen may pass no lookup, and a lookup may have no button, so both are tested before the
    // button is disabled.
    if (lookup && lookup->Botao())
        lookup->Botao()->setEnabled(false);
}

QStringList ParametrosRelatorioConsulta(const QList<QPair<QString, QString>> &parametros)
{
    // This report is never generated: it only turns the pairs into lines, so its name does not
    // matter.
    TRelatorioJasper relatorio(QStringLiteral("x"));
    for (const auto &par : parametros)
        relatorio.AdicionarParametro(par.first, par.second);
    QStringList linhas = relatorio.Parametros();
    // The order matters: the user line is the first one, ahead of the pairs added above, so two
    // pairs in give two lines out.
    linhas.removeFirst(); // P_USU, which every report request starts with
    return linhas;
}

void ImprimeRelatorioConsulta(const QString &nome, const QStringList &parametros,
                              TFormatoRelatorio formato)
{
    TRelatorioVisualizador relatorio(nome);
    for (const QString &p : parametros) {
        // The split is at the first '=', so a value may contain others: "P_FILTRO=a=b" gives the
        // name "P_FILTRO" and the value "a=b". Each line needs its '=', and a name cannot contain
        // one.
        const int igual = p.indexOf(QLatin1Char('='));
        relatorio.AdicionarParametro(p.left(igual), p.mid(igual + 1));
    }
    relatorio.Gerar(formato);
}
