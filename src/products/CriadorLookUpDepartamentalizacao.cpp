/*
 * Links four sets of code edit, description edit and button into a cascade in which each level is
 * searched under the codes present above it. A button click reaches a Listar handler, and
 * Escolhido runs that level's lookup. The lookup asks RetornaSQL for its statement, and FiltroPais
 * reads the parent edits at that moment. Once a row is chosen from a listing, PreenchePai climbs
 * the tree and Limpa empties the levels below. The selection is not stored apart from the edits,
 * so their current text decides the next statement.
 */
#include "products/CriadorLookUpDepartamentalizacao.h"

#include "core/data/ConsultaSQL.h"
#include "core/listings/CriadorLookup.h"
#include "platform/db/TDataSet.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TField.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/DBEdit.h"
#include "platform/ui/Edit.h"

namespace {

// The text of a code edit; any other control reads as ''.
QString TextoCodigo(const QWidget *w)
{
    if (auto *e = qobject_cast<const TCustomEdit *>(w))
        return e->Text();
    // FiltroPais skips a level that reads as empty, so a control that is not an edit narrows
    // nothing.
    return QString();
}

// Writes a code or description edit; a data-aware edit being edited writes its field too.
void EscreveTexto(QWidget *w, const QString &texto)
{
    // The data-aware case must come first, so that the new value reaches the record being edited.
    // With no field, or in any other dataset state, control falls through to the plain text write
    // and the field is not touched.
    if (auto *db = qobject_cast<TDBEdit *>(w)) {
        TField *campo = db->Field();
        if (campo && campo->DataSet() &&
            (campo->DataSet()->State() == dsEdit || campo->DataSet()->State() == dsInsert)) {
            campo->SetAsString(texto);
            return;
        }
    }
    if (auto *e = qobject_cast<TCustomEdit *>(w))
        e->SetText(texto);
}

// A parent condition on a typed code: the code goes in as the number it is (never the typed
// text), and a code that is not a number matches nothing.
QString Condicao(const QString &coluna, const QString &codigo)
{
    bool ok = false;
    // " 12 " gives " and catcod = 12" and "007" gives 7. "12a", or text made only of blanks, fails
    // the conversion and gives "= null", which SQL never evaluates as true, so the search returns
    // no rows.
    const qint64 numero = codigo.trimmed().toLongLong(&ok);
    return QStringLiteral(" and ") + coluna + QStringLiteral(" = ") +
           (ok ? QString::number(numero) : QStringLiteral("null"));
}

// The child may fill its parents: a plain edit with text, or a data-aware edit with text whose
// dataset is being edited or inserted (`semTexto`: the state alone, before a listing).
bool PodePreencher(const QWidget *filho, bool semTexto = false)
{
    if (auto *db = qobject_cast<const TDBEdit *>(filho)) {
        // An edit with no data source or no dataset counts as not fillable.
        const TDataSource *ds = db->DataSource();
        const TDataSet *q = ds ? ds->DataSet() : nullptr;
        return q && (q->State() == dsEdit || q->State() == dsInsert) &&
               (semTexto || !db->Text().isEmpty());
    }
    if (auto *e = qobject_cast<const TCustomEdit *>(filho))
        return semTexto || !e->Text().isEmpty();
    return false;
}

} // namespace

// The click handlers and statement callbacks capture this object, so it has to stay alive for as
// long as the buttons and lookups can call them.
TCriadorLookUpDepartamentalizacao::TCriadorLookUpDepartamentalizacao(
    QWidget *EditDepCod, QWidget *EditDepDes, QWidget *BtnDep, QWidget *EditSecCod,
    QWidget *EditSecDes, QWidget *BtnSec, QWidget *EditCatCod, QWidget *EditCatDes, QWidget *BtnCat,
    QWidget *EditSCatCod, QWidget *EditSCatDes, QWidget *BtnSCat)
    : QObject(EditDepCod)
{
    // The omitted fourth member leaves lookup null until the loop below creates it.
    trios_[Departamento] = {EditDepCod, EditDepDes, BtnDep};
    trios_[Secao] = {EditSecCod, EditSecDes, BtnSec};
    trios_[Categoria] = {EditCatCod, EditCatDes, BtnCat};
    trios_[SubCategoria] = {EditSCatCod, EditSCatDes, BtnSCat};

    // The entries follow the order of Nivel, because the loop pairs listar[n] with trios_[n]. The
    // tables in FiltroPais and PreenchePai are indexed the same way, so a change to the enum has
    // to be made in all of them.
    const TNotifyEvent listar[Niveis] = {
        [this](QObject *s) { ListarDepartamento(s); },
        [this](QObject *s) { ListarSecao(s); },
        [this](QObject *s) { ListarCategoria(s); },
        [this](QObject *s) { ListarSubCategoria(s); },
    };
    for (int n = 0; n < Niveis; ++n) {
        // A null button, or one that is not a TControl, gets no click handler, but its lookup is
        // still created.
        if (auto *botao = dynamic_cast<TControl *>(trios_[n].botao))
            botao->OnClick = listar[n];
        trios_[n].lookup = TCriadorLookup::Create(
            trios_[n].codigo, {trios_[n].descricao}, trios_[n].botao,
            [this](QObject *sender, int tipo, QString &sql) { RetornaSQL(sender, tipo, sql); });
    }
}

// Walks from the nearest parent up to the department and joins one condition per filled code. For
// a category with section 12 and department 3 the result is " and secpcod = 12 and deppcod = 3".
// The text starts with "and", so it must be appended to a statement that already has a where
// clause. For the department the loop does not run and the result is empty.
QString TCriadorLookUpDepartamentalizacao::FiltroPais(Nivel nivel) const
{
    static const char *const colunas[Niveis] = {"deppcod", "secpcod", "catcod", "scatcod"};
    QString filtro;
    for (int pai = nivel - 1; pai >= Departamento; --pai) {
        const QString codigo = TextoCodigo(trios_[pai].codigo);
        // An empty parent is skipped rather than ending the walk, so a category can still be
        // narrowed by department when no section is given.
        if (codigo.isEmpty())
            continue;
        // The section level names its department by the section's own column.
        const QString coluna =
            nivel == Secao ? QStringLiteral("secpdeppcod") : QLatin1String(colunas[pai]);
        filtro += Condicao(coluna, codigo);
    }
    return filtro;
}

void TCriadorLookUpDepartamentalizacao::RetornaSQL(QObject *sender, int tipo, QString &sql) const
{
    sql.clear();
    if (tipo != 1 && tipo != 2)
        return;
    int nivel = -1;
    // The level is found by comparing the sender with the code edits, not the buttons. No match
    // leaves -1, which reaches the default case with sql already cleared.
    for (int n = 0; n < Niveis; ++n)
        if (sender == trios_[n].codigo)
            nivel = n;
    switch (nivel) {
    case Departamento:
        sql = tipo == 1 ? QStringLiteral("select deppdes from depp where deppcod=:0 order by "
                                         "deppdes")
                        : QStringLiteral("select deppcod as Codigo,deppdes as Descrição from "
                                         "depp where deppdes like :0 order by deppdes");
        break;
    case Secao:
        // The search by code reads secp alone, without joining depp, so the department condition
        // has to use secp's own column.
        sql = tipo == 1
                  ? QStringLiteral("select secpdes from secp where secpcod=:0 ") + FiltroPais(Secao)
                  : QStringLiteral("select secpcod as Codigo, secpdes as Descricao,        "
                                   "deppcod as Cod_Dep,deppdes as Des_Dep from secp       "
                                   "join depp on deppcod = secpdeppcod where (secpdes like "
                                   ":0) ") +
                        FiltroPais(Secao) + QStringLiteral(" order by secpdes");
        break;
    case Categoria:
        // The joins are needed even when only the description is selected, because the parent
        // conditions name secpcod and deppcod. Being inner joins, they also leave out a category
        // whose section or department row does not exist.
        sql = tipo == 1 ? QStringLiteral("select catdes from cat      join secp on secpcod = "
                                         "catsecpcod      join depp on deppcod = secpdeppcod "
                                         "where catcod = :0 ") +
                              FiltroPais(Categoria)
                        : QStringLiteral("select  catcod as Código, catdes as Descricao,         "
                                         "secpcod as Cod_Sec,secpdes as Des_Sec,        deppcod "
                                         "as Cod_Dep, deppdes as Des_Dep from cat      join secp "
                                         "on secpcod = catsecpcod      join depp on deppcod = "
                                         "secpdeppcod where (catdes like :0) ") +
                              FiltroPais(Categoria) + QStringLiteral(" order by catdes");
        break;
    case SubCategoria:
        // With category 7 filled in, a typed subcategory that belongs to another category finds no
        // description, since " and catcod = 7" is added to the code test.
        sql = tipo == 1 ? QStringLiteral("select scatdes from scat      join cat on catcod = "
                                         "scatcatcod      join secp on secpcod = catsecpcod      "
                                         "join depp on deppcod = secpdeppcod where scatcod=:0 ") +
                              FiltroPais(SubCategoria)
                        : QStringLiteral("select scatcod as Codigo, scatdes as Descricao,        "
                                         "catcod as Cod_Cat, catdes as Des_Cat,       secpcod as "
                                         "Cod_Sec, secpdes as Des_Sec,        deppcod as Cod_Dep, "
                                         "deppdes as Des_Dep from scat      join cat on catcod = "
                                         "scatcatcod      join secp on secpcod = catsecpcod      "
                                         "join depp on deppcod = secpdeppcod where scatdes like "
                                         ":0 ") +
                              FiltroPais(SubCategoria) + QStringLiteral(" order by scatdes");
        break;
    default:
        break;
    }
}

void TCriadorLookUpDepartamentalizacao::Limpa(Nivel nivel)
{
    EscreveTexto(trios_[nivel].codigo, QString());
    EscreveTexto(trios_[nivel].descricao, QString());
}

// Climbs one level per call. From subcategory 40 it might write category 7, then read that 7 back
// from the category edit to find the section, and so on until the department. The climb ends early
// at a level that PodePreencher refuses, such as a data-aware code edit whose dataset is not being
// edited.
void TCriadorLookUpDepartamentalizacao::PreenchePai(Nivel filho)
{
    if (filho == Departamento || !PodePreencher(trios_[filho].codigo))
        return;
    // Indexed by the child level. The null entry is not reached because the guard above returns
    // for the department. Each statement must select the parent's code first and its description
    // second, as linha[0] and linha[1] are read below.
    static const char *const sqls[Niveis] = {
        nullptr,
        "select deppcod,deppdes from depp join secp on secpdeppcod = deppcod where secpcod =:0 ",
        "select secpcod,secpdes from secp join cat on catsecpcod = secpcod where catcod =:0 ",
        "select catcod,catdes from cat join scat on scatcatcod = catcod where scatcod =:0 ",
    };
    // PodePreencher has already ruled out empty text, which StrToInt could not convert.
    const int codigo = StrToInt(TextoCodigo(trios_[filho].codigo).trimmed());
    const Variant linha = RetornaValorSQL(QLatin1String(sqls[filho]), Variant(codigo));
    const Nivel pai = Nivel(filho - 1);
    // A parent code of zero or less is written as empty text, which then stops the recursive call.
    EscreveTexto(trios_[pai].codigo, linha[0].AsInteger() > 0 ? linha[0].AsString() : QString());
    EscreveTexto(trios_[pai].descricao, linha[1].AsString());
    PreenchePai(pai);
}

bool TCriadorLookUpDepartamentalizacao::Escolhido(Nivel nivel, QObject *sender, bool &preenche)
{
    // Whether the levels above may be filled is decided before the listing, which may put a
    // data-aware edit's dataset in edit to write the chosen code.
    preenche = PodePreencher(trios_[nivel].codigo, true);
    // Leaving a code edit with a typed code also comes here (the lookup runs the button's
    // handler then): the code is resolved on its own level only.
    const bool achou = trios_[nivel].lookup->Executar(sender);
    // A code resolved from its own edit returns false even when found, so the Listar handlers
    // neither clear nor fill other levels.
    return achou && sender != trios_[nivel].codigo;
}

void TCriadorLookUpDepartamentalizacao::ListarDepartamento(QObject *sender)
{
    bool preenche = false;
    if (!Escolhido(Departamento, sender, preenche))
        return;
    // The levels below are cleared even when the same department is chosen again, because the old
    // code is not compared with the new one.
    Limpa(Secao);
    Limpa(Categoria);
    Limpa(SubCategoria);
}

void TCriadorLookUpDepartamentalizacao::ListarSecao(QObject *sender)
{
    bool preenche = false;
    if (!Escolhido(Secao, sender, preenche))
        return;
    // The parents are overwritten even if they already held codes, so that they match the branch
    // of the chosen section. When filling is not allowed they stay as they are, but the levels
    // below are still cleared.
    if (preenche)
        PreenchePai(Secao);
    Limpa(Categoria);
    Limpa(SubCategoria);
}

void TCriadorLookUpDepartamentalizacao::ListarCategoria(QObject *sender)
{
    bool preenche = false;
    if (!Escolhido(Categoria, sender, preenche))
        return;
    if (preenche)
        PreenchePai(Categoria);
    Limpa(SubCategoria);
}

void TCriadorLookUpDepartamentalizacao::ListarSubCategoria(QObject *sender)
{
    bool preenche = false;
    if (!Escolhido(SubCategoria, sender, preenche))
        return;
    if (preenche)
        PreenchePai(SubCategoria);
}
