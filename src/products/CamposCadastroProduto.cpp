/*
 * Builds the field rows, titled groups, lookup callbacks and search-key handling that product
 * screens share. A screen gets a grid from GrupoGradeProduto, puts labels in its column 0 and the
 * code controls in column 1, and attaches callbacks that supply the SQL for a lookup by code or by
 * text. The key functions hold no state: the typed text belongs to the caller, who acts on the
 * returned action.
 */
#include "products/CamposCadastroProduto.h"

#include "core/controls/CompCtrl.h"
#include "platform/ui/Button.h"
#include "platform/ui/DBEdit.h"
#include "platform/ui/Edit.h"
#include "platform/ui/GroupBox.h"
#include "platform/ui/Label.h"

#include <QGridLayout>
#include <QHBoxLayout>

// The label's parent is the widget the grid is installed on, so Qt deletes it together with that
// widget.
TLabel *CriaRotuloGrade(QGridLayout *grade, int linha, const QString &nome, const QString &texto)
{
    auto *rotulo = new TLabel(texto, grade->parentWidget());
    rotulo->SetName(nome);
    grade->addWidget(rotulo, linha, 0);
    return rotulo;
}

TDBEdit *CriaDBEditCampo(QWidget *pai, TDataSource *fonte, const QString &nome,
                         const QString &campo, int maxLength)
{
    auto *edit = new TDBEdit(pai);
    edit->SetName(nome);
    edit->SetDataSource(fonte);
    edit->SetDataField(campo);
    if (maxLength > 0)
        edit->SetMaxLength(maxLength);
    return edit;
}

TBitBtn *CriaBotaoLista(QWidget *pai, const QString &nome, const QString &hint)
{
    auto *botao = new TBitBtn(QStringLiteral("..."), pai);
    botao->SetName(nome);
    botao->SetHint(hint);
    // Tab skips the button, so keyboard entry goes from one edit to the next.
    botao->SetTabStop(false);
    botao->setMaximumWidth(30);
    return botao;
}

// codigo is required, since it is used without a test; a null botao, mais or descricao is left out
// of the row.
void PoeLinhaCodigo(QGridLayout *grade, int linha, QWidget *codigo, QWidget *botao, QWidget *mais,
                    QWidget *descricao)
{
    auto *caixa = new QHBoxLayout;
    codigo->setMaximumWidth(90);
    caixa->addWidget(codigo);
    if (botao)
        caixa->addWidget(botao);
    if (mais)
        caixa->addWidget(mais);
    // The description takes the spare width. Without one, the stretch does so and keeps the
    // controls at the left.
    if (descricao)
        caixa->addWidget(descricao, 1);
    else
        caixa->addStretch(1);
    grade->addLayout(caixa, linha, 1);
}

// The callback holds its own copies of both statements, so it may outlive the arguments. For a
// kind other than 1 or 2 it leaves sql as it was.
TSQLLookupEvent ConsultasLookup(const QString &porCodigo, const QString &listagem)
{
    return [porCodigo, listagem](QObject *, int tipo, QString &sql) {
        if (tipo == 1)
            sql = porCodigo;
        else if (tipo == 2)
            sql = listagem;
    };
}

QString SQLLookupFiltroProduto(TLookupFiltroProduto lookup, int tipo)
{
    if (tipo != 1 && tipo != 2)
        return QString();
    const bool codigo = tipo == 1;
    switch (lookup) {
    // A supplier has one fpe row per match in the join, so the listing needs distinct to show it
    // once; the query by code avoids this with exists.
    case TLookupFiltroProduto::Fornecedor:
        return codigo ? QStringLiteral("select pardes as fornecedor, parfan from par where parcod "
                                       "= :0 and exists (select 1 from fpe where fpeforparcod = "
                                       "parcod)")
                      : QStringLiteral("select distinct fpeforparcod, pardes as fornecedor, parfan "
                                       "as Fantasia, parcnpjcpf as CNPJ from par join fpe on "
                                       "fpeforparcod = parcod where pardes like :0 order by "
                                       "fornecedor");
    case TLookupFiltroProduto::Departamento:
        return codigo ? QStringLiteral("select deppdes from depp where deppcod = :0")
                      : QStringLiteral("select deppcod, deppdes from depp where deppdes like :0 "
                                       "order by deppdes");
    // Like the category and subcategory listings, this one also shows the code of the level above.
    case TLookupFiltroProduto::Secao:
        return codigo ? QStringLiteral("select secpdes from secp where secpcod = :0")
                      : QStringLiteral("select secpcod, secpdes as descricao, secpdeppcod as "
                                       "Departamento from secp where secpdes like :0 order by "
                                       "secpdes");
    case TLookupFiltroProduto::Categoria:
        return codigo ? QStringLiteral("select catdes from cat where catcod = :0")
                      : QStringLiteral("select catcod, catdes, catsecpcod as secao from cat where "
                                       "catdes like :0 order by catdes");
    case TLookupFiltroProduto::SubCategoria:
        return codigo ? QStringLiteral("select scatdes from scat where scatcod = :0")
                      : QStringLiteral("select scatcod, scatdes, scatcatcod as Categoria from scat "
                                       "where scatdes like :0 order by scatdes");
    case TLookupFiltroProduto::CatComissao:
        return codigo ? QStringLiteral("select cedes from ce where cecod = :0")
                      : QStringLiteral("select cecod, cedes from ce where cedes like :0 order by "
                                       "cedes");
    case TLookupFiltroProduto::Familia:
        return codigo ? QStringLiteral("select famdes from fam where famcod = :0")
                      : QStringLiteral("select famcod, famdes from fam where famdes like :0 order "
                                       "by famdes");
    case TLookupFiltroProduto::GrupoTrib:
        return codigo ? QStringLiteral("select gtdes from gt where gtcod = :0")
                      : QStringLiteral("select gtcod as Codigo, gtdes as Descrição from gt where "
                                       "gtdes like :0 order by gtdes");
    // Many products can share one NCM, hence distinct. The sort by 2 refers to the second selected
    // column, the description.
    case TLookupFiltroProduto::NCMDeProduto:
        return codigo ? QStringLiteral("select ncmdes from ncm where ncmnum = :0 and exists "
                                       "(select 1 from pro where proncm = ncmnum)")
                      : QStringLiteral("select distinct ncmnum as Codigo, ncmdes as Descrição from "
                                       "ncm join pro on proncm = ncmnum where ncmdes like :0 order "
                                       "by 2");
    }
    // Reached only with a value outside the enumeration, as each enumerator returns above.
    return QString();
}

TSQLLookupEvent ConsultasLookupFiltroProduto(TLookupFiltroProduto lookup)
{
    return [lookup](QObject *, int tipo, QString &sql) {
        // Without this test another kind would overwrite sql with the empty string that
        // SQLLookupFiltroProduto returns for it.
        if (tipo == 1 || tipo == 2)
            sql = SQLLookupFiltroProduto(lookup, tipo);
    };
}

QGridLayout *GrupoGradeProduto(QWidget *pai, QBoxLayout *coluna, const QString &titulo,
                               const QString &nome)
{
    auto *grupo = new TGroupBox(titulo, pai);
    grupo->SetName(nome);
    coluna->addWidget(grupo);
    // Constructing the grid with the group installs it as the group's layout, which also gives
    // CriaRotuloGrade its parent widget.
    return new QGridLayout(grupo);
}

void LigaEditPesquisa(TEdit *edit, QObject *dono, std::function<void()> pesquisar)
{
    TCompCtrl::Cria(edit)->AceitarMaiusculas();
    // Taken after the TCompCtrl setup and called first from the new handler, so a key handler
    // already on the edit keeps working instead of being replaced.
    const TKeyPressEvent filtro = edit->OnKeyPress;
    edit->OnKeyPress = {dono, [filtro, pesquisar](QObject *s, QChar &key) {
                            if (filtro)
                                filtro(s, key);
                            if (key != QChar(u'\r'))
                                return;
                            // Clearing the key marks Enter as handled before the search runs, so
                            // it is not processed further as a keystroke.
                            key = QChar();
                            pesquisar();
                        }};
}

// Codes 8, 13 and 27 are Backspace, Enter and Esc. On a numeric column a minus sign is refused,
// while isLetter lets accented letters through on a text column.
bool TeclaBuscaGradeAceita(QChar c, bool colunaTexto)
{
    const char16_t u = c.unicode();
    if (u == 8 || u == 13 || u == 27 || c.isDigit() || u == u',' || u == u'.')
        return true;
    if (!colunaTexto)
        return false;
    return c.isLetter() || u == u' ' || u == u'"' || u == u'&' || u == u'-' || u == u'/' ||
           u == u'\\' || u == u'_';
}

// The order of the tests matters: refused keys and Enter leave first, so what reaches the end is a
// character to append. texto changes only when Buscar is returned.
TAcaoTeclaBusca TeclaBuscaGrade(QChar tecla, bool colunaTexto, QString &texto)
{
    if (tecla.isNull() || !TeclaBuscaGradeAceita(tecla, colunaTexto) || tecla == u'\r')
        return TAcaoTeclaBusca::Nenhuma;
    if (tecla == u'\x1b')
        return TAcaoTeclaBusca::Fechar;
    if (tecla == u'\b') {
        // On an empty text chop does nothing, but the caller is still told to search.
        texto.chop(1);
        return TAcaoTeclaBusca::Buscar;
    }
    if (tecla == u' ' && texto.isEmpty())
        return TAcaoTeclaBusca::Nenhuma;
    // Typing 1,5 gives 1.5 on a numeric column, while a text column keeps the comma.
    if (tecla == u',' && !colunaTexto)
        tecla = u'.';
    texto += tecla.toUpper();
    return TAcaoTeclaBusca::Buscar;
}
