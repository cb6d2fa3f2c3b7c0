/*
 * Lays out the product, classification and supplier filters of a screen and turns those filled in
 * into pieces of SQL. The constructor creates a code edit, a description and a button per filter
 * and ties them to a lookup, which asks RetornaSQL for its statement. When the screen builds its
 * own query, it calls Fornecedores, Produto, Embalagem and Arvore, which read the edits at that
 * moment. An empty edit adds no condition, and typed codes enter through the parameters of the
 * TSQLParametrizado passed in, not as raw text.
 */
#include "reports/FiltrosPrecoMedio.h"

#include "core/data/Sessao.h"
#include "core/forms/FormConsulta.h"
#include "core/listings/CriadorLookup.h"
#include "platform/ui/Edit.h"
#include "platform/ui/SpeedButton.h"

#include <QGridLayout>
#include <QWidget>

namespace {

// The sellable packagings of the products available for sale in the session's company; :0 a
// pattern on the product and packaging names.
QString SQLListaProduto()
{
    // The text stops after the joins and ends in a blank, so each caller appends its own where
    // clause. The company is read from the session at each call and written in as a number, which
    // leaves :0 as the only parameter. The column order matters: code, packaging and description
    // match the edits the product lookup fills.
    return QStringLiteral(
               "select procod as Código,uvessegcod as Embalagem,cast(segdes||' '||marcasdes||' "
               "'||ssegdes as varchar(254)) as Descrição,proref as Referência from pro join seg "
               "on segcod=prosegcod join uve on procod=uveestprocod and uveestempparcod=") +
           QString::number(Sessao.CodigoEmpresa) +
           QStringLiteral(" and uvecom='S' join est on estprocod=uveestprocod and "
                          "estempparcod=uveestempparcod and estdispven='S' join sseg on "
                          "ssegcod=uvessegcod join marcas on promarcascod=marcascod ");
}

} // namespace

TFiltrosPrecoMedio::TFiltrosPrecoMedio(QWidget *pai, QGridLayout *grade, int linha)
{
    TLinhasFiltro linhas(pai, grade);
    linhas.Linha = linha;
    const auto lookup = [&](const char *titulo, TEdit *&codigo, const char *nome, TEdit *&descricao,
                            const char *nomeDescricao, TSpeedButton *&botao,
                            const char *nomeBotao) {
        codigo = linhas.Lookup(QString::fromUtf8(titulo), nome, &descricao, nomeDescricao, 3);
        // The button is found by "bb" plus the code edit's name, such as "bbEditPro", and then
        // renamed to its short form, "bbPro". A change in how Lookup names its button must be
        // followed here.
        botao = pai->findChild<TSpeedButton *>(QLatin1String("bb") + QLatin1String(nome));
        botao->SetName(QLatin1String(nomeBotao));
        ++linhas.Linha;
    };
    lookup("Produto", EditPro, "EditPro", EditProDes, "EditProDes", bbPro, "bbPro");
    // Holds the packaging code chosen with the product. It stays hidden, so the user neither sees
    // nor types it; Embalagem reads it.
    Edit2 = EditConsulta(pai, "Edit2", true);
    Edit2->setVisible(false);
    lookup("Departamento", EditDeppCod, "EditDeppCod", EditDepPDes, "EditDepPDes", bbDepP,
           "bbDepP");
    lookup("Seção", EditSecpCod, "EditSecpCod", EditSecpDes, "EditSecpDes", bbSec, "bbSec");
    lookup("Categoria", EditCatCod, "EditCatCod", EditCatDes, "EditCatDes", bbCat, "bbCat");
    lookup("SubCategoria", EditSCatCod, "EditSCatCod", EditSCatDes, "EditSCatDes", bbSCat,
           "bbSCat");
    lookup("Segmento", EditSegCod, "EditSegCod", EditSegDes, "EditSegDes", bbSeg, "bbSeg");
    // The heading takes a grid row of its own: the current row is passed on and the counter then
    // moves to the next, where the main supplier goes.
    linhas.Rotulo(QStringLiteral("Fornecedores"), linhas.Linha++, 0);
    lookup("Principal", EditForCod, "EditForCod", EditForDes, "EditForDes", bbForn, "bbForn");
    lookup("Alternativo", EditForAltCod, "EditForAltCod", EditForAltDes, "EditForAltDes", bbForAlt,
           "bbForAlt");
    ProximaLinha = linhas.Linha;

    // The event captures this object, so it must outlive the lookups and stay at the same address
    // while they are in use.
    const TSQLLookupEvent sql = [this](QObject *sender, int tipo, QString &texto) {
        RetornaSQL(sender, tipo, texto);
    };
    // The listing's row fills the code, then the hidden packaging and the description.
    TCriadorLookup::Create(EditPro, {Edit2, EditProDes}, bbPro, sql);
    // These lookups fill a single description, unlike the product's, which also fills the
    // packaging.
    for (auto [codigo, descricao, botao] :
         {std::tuple{EditDeppCod, EditDepPDes, bbDepP}, std::tuple{EditSecpCod, EditSecpDes, bbSec},
          std::tuple{EditCatCod, EditCatDes, bbCat}, std::tuple{EditSCatCod, EditSCatDes, bbSCat},
          std::tuple{EditSegCod, EditSegDes, bbSeg}, std::tuple{EditForCod, EditForDes, bbForn},
          std::tuple{EditForAltCod, EditForAltDes, bbForAlt}})
        TCriadorLookup::Create(codigo, {descricao}, botao, sql);
    for (TEdit *d : {EditDepPDes, EditSecpDes, EditCatDes, EditSCatDes, EditSegDes})
        d->SetMaxLength(40);
}

// A tipo of 1 looks up one code, and the statement returns just what fills the edits beside it.
// Other values give the listing, where :0 is a pattern on the name and the code comes first. The
// edit and its button are treated alike, since either can be the sender. A sender that matches no
// filter leaves the text as it came.
void TFiltrosPrecoMedio::RetornaSQL(QObject *sender, int tipo, QString &sql) const
{
    const bool codigo = tipo == 1;
    if (sender == EditPro || sender == bbPro) {
        // By code: the product's description when it has a single sellable packaging; with
        // several the listing opens, for the packaging to be chosen.
        sql = codigo
                  ? QStringLiteral("select Embalagem, Descrição from (") + SQLListaProduto() +
                        QStringLiteral("where procod = :0) p where (select count(*) from uve "
                                       "where uveestprocod = :0 and uvecom='S') = 1")
                  : SQLListaProduto() +
                        QStringLiteral("where (segdes||' '||ssegdes) like :0 order by Descrição");
    } else if (sender == EditDeppCod || sender == bbDepP) {
        sql = codigo ? QStringLiteral("select deppdes from depp where deppcod = :0")
                     : QStringLiteral("select deppcod,deppdes from depp where deppdes like :0 "
                                      "order by deppdes");
    } else if (sender == EditSecpCod || sender == bbSec) {
        // The listing's third column shows the department the section belongs to, which tells
        // apart sections of the same name; the levels below show their parent in the same way.
        sql = codigo ? QStringLiteral("select secpdes from secp where secpcod = :0")
                     : QStringLiteral("select secpcod, secpdes as descricao,secpdeppcod as "
                                      "Departamento from secp  where (secpdes like :0) order by "
                                      "secpdes");
    } else if (sender == EditCatCod || sender == bbCat) {
        sql = codigo ? QStringLiteral("select catdes from cat where catcod = :0")
                     : QStringLiteral("select  catcod, catdes ,catsecpcod as secao from cat where "
                                      "(catdes like :0) order by catdes");
    } else if (sender == EditSCatCod || sender == bbSCat) {
        sql = codigo ? QStringLiteral("select scatdes from scat where scatcod=:0")
                     : QStringLiteral("select scatcod,scatdes,scatcatcod as Categoria from scat "
                                      "where scatdes like :0 order by scatdes");
    } else if (sender == EditSegCod || sender == bbSeg) {
        sql = codigo ? QStringLiteral("select segdes from seg where segcod=:0")
                     : QStringLiteral("select segcod,segdes,segscatcod as SubCategoria from seg "
                                      "where segdes like :0 order by segdes");
    } else if (sender == EditForCod || sender == bbForn) {
        // The join with fpe limits both forms to suppliers that are main supplier of some product,
        // so another party's code finds nothing. The distinct keeps a supplier of many products to
        // one line in the listing. The alternative supplier works the same way over fae.
        sql = codigo ? QStringLiteral("select pardes as fornecedor from par join fpe on "
                                      "fpeforparcod = parcod and fpeforparcod =:0 ")
                     : QStringLiteral("select distinct fpeforparcod,pardes as fornecedor from par "
                                      "join fpe on  fpeforparcod = parcod and pardes like :0 order "
                                      "by fornecedor ");
    } else if (sender == EditForAltCod || sender == bbForAlt) {
        sql = codigo ? QStringLiteral("select pardes as fornecedor from par join fae on "
                                      "faeforparcod = parcod and faeforparcod =:0 ")
                     : QStringLiteral("select distinct faeforparcod,pardes as fornecedor from par "
                                      "join fae on  faeforparcod = parcod and pardes like :0 order "
                                      "by fornecedor ");
    }
}

// Each condition is an exists, not a join, so a product linked to several suppliers is not
// repeated in the caller's result. With both edits filled the product must satisfy both. The text
// starts with " and", so it has to follow an existing condition in a query where procod is
// visible.
QString TFiltrosPrecoMedio::Fornecedores(TSQLParametrizado &sql) const
{
    QString s;
    if (!EditForCod->Text().trimmed().isEmpty())
        s += QStringLiteral(" and exists (select 1 from fpe where fpeprocod = procod and "
                            "fpeforparcod = ") +
             sql.Parametro(QStringLiteral("fornprinc"), CodigoFiltroConsulta(EditForCod->Text())) +
             QLatin1Char(')');
    if (!EditForAltCod->Text().trimmed().isEmpty())
        s += QStringLiteral(" and exists (select 1 from fae where faeprocod = procod and "
                            "faeforparcod = ") +
             sql.Parametro(QStringLiteral("fornalt"), CodigoFiltroConsulta(EditForAltCod->Text())) +
             QLatin1Char(')');
    return s;
}

QString TFiltrosPrecoMedio::Produto(TSQLParametrizado &sql) const
{
    if (EditPro->Text().trimmed().isEmpty())
        return QString();
    return QStringLiteral(" and procod = ") +
           sql.Parametro(QStringLiteral("produto"), CodigoFiltroConsulta(EditPro->Text())) +
           QLatin1Char(' ');
}

QString TFiltrosPrecoMedio::Embalagem(TSQLParametrizado &sql) const
{
    // The packaging counts only along with a product: the edit is hidden, so a code left in it
    // after the product was emptied must not go on filtering unseen.
    if (EditPro->Text().trimmed().isEmpty() || Edit2->Text().trimmed().isEmpty())
        return QString();
    return QStringLiteral(" and uvessegcod = ") +
           sql.Parametro(QStringLiteral("embalagem"), CodigoFiltroConsulta(Edit2->Text())) +
           QLatin1Char(' ');
}

// Climbs from the product's segment through subcategory, category and section to the department;
// each join uses a column of the table before it, so their order cannot change. A filter is added
// to the on clause of its own join, which restricts the rows only because the joins are inner.
// With just the category filled, the cat join gains " and catcod = " and its parameter, and the
// others stay bare. The caller's query must already contain pro, and juncaoSseg must be empty or a
// whole join ending in a blank.
QString TFiltrosPrecoMedio::Arvore(TSQLParametrizado &sql, const QString &juncaoSseg) const
{
    // Returns empty text for an empty edit, so the join before it stands without a filter;
    // otherwise the blanks around the condition keep it apart from the next join.
    const auto condicao = [&sql](TEdit *edit, const char *coluna, const char *nome) {
        if (edit->Text().trimmed().isEmpty())
            return QString();
        return QStringLiteral(" and ") + QLatin1String(coluna) + QStringLiteral(" = ") +
               sql.Parametro(QLatin1String(nome), CodigoFiltroConsulta(edit->Text())) +
               QLatin1Char(' ');
    };
    return QStringLiteral("join seg on prosegcod=segcod ") +
           condicao(EditSegCod, "segcod", "segmento") +
           QStringLiteral("join marcas on promarcascod=marcascod ") + juncaoSseg +
           QStringLiteral("join scat on segscatcod = scatcod ") +
           condicao(EditSCatCod, "scatcod", "subcategoria") +
           QStringLiteral("join cat on scatcatcod = catcod ") +
           condicao(EditCatCod, "catcod", "categoria") +
           QStringLiteral("join secp on catsecpcod = secpcod ") +
           condicao(EditSecpCod, "secpcod", "secao") +
           QStringLiteral("join depp on secpdeppcod = deppcod ") +
           condicao(EditDeppCod, "deppcod", "departamento");
}
