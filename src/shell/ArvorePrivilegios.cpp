/*
 * Builds a login's menu rights as a tree, lets marks and ticked rights be changed on it, and
 * stores the result in priv. The row index of the query ties the parts together: it is kept in a
 * node's data and, for items, as the key of an entry in the rights list. Marks live in the nodes'
 * image indexes and rights in the entries, so saving reads both. Marking routines reach the list
 * through a property on the tree, so the tree must be bound before marks can write rights.
 */
#include "shell/ArvorePrivilegios.h"

#include "core/data/ConsultaSQL.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "platform/ui/TreeView.h"

#include <QPointer>
#include <QSet>

namespace {

// Writer and reader of the binding share this property name; they must keep using the same one.
const char *const PropriedadeLista = "orvListaMenus";

QString SN(bool valor)
{
    return valor ? QStringLiteral("S") : QStringLiteral("N");
}

QString FlagOuN(const TField &campo)
{
    // Whatever is not an S after trimming becomes "N": " s " gives "S", while "" and "X" give "N".
    const QString valor = campo.AsString().trimmed().toUpper();
    return valor == QStringLiteral("S") ? valor : QStringLiteral("N");
}

// The ticked rights written into the node's entry, on a tree bound to a rights list.
void GravaMarcasNo(TTreeNode *no)
{
    // Group nodes carry a row index too, but no entry has that key, so the write below finds
    // nothing for them.
    TListaMenus *lista = no ? ListaMenusArvore(no->TreeView()) : nullptr;
    // On a tree without a list, or a list without a check list, marking changes only the images.
    if (!lista || !lista->CheckList)
        return;
    GravaPrivilegiosNoMenu(*lista, no->Data().toInt(), *lista->CheckList);
}

// The rows of the rights tree: menu groups and items, the synthetic group of the custom reports
// without a group, and the custom reports; ordered by group and code. The login's priv row is
// read only for items that are not secret.
const char *const SQLArvore =
    "select * from ("
    " select m.menucod as codigo, m.menudes as descricao, m.menugrupo as grupo,"
    "  m.menuatalho as atalho, m.menuform as form, p.privusulogin, p.priva, p.privi, p.prive"
    " from menu m left join priv p on p.privmenuform = m.menuform and p.privusulogin = :0"
    "  and coalesce(m.menu_secreto, 'N') <> 'S'"
    " where m.menuativo = 'S'"
    " union all"
    " select x.maior + 1, 'Relatórios Personalizados', x.maior + 1, '', '',"
    "  null, null, null, null"
    " from (select coalesce(max(menucod), 0) as maior from menu) x"
    " where exists (select 1 from menurel where coalesce(menugrupo, 0) <= 0)"
    " union all"
    " select x.maior + 1 + r.menucod, r.menudes,"
    "  case when coalesce(r.menugrupo, 0) > 0 then r.menugrupo else x.maior + 1 end,"
    "  r.menuatalho, r.menuform, p.privusulogin, p.priva, p.privi, p.prive"
    " from menurel r cross join (select coalesce(max(menucod), 0) as maior from menu) x"
    " left join priv p on p.privmenuform = r.menuform and p.privusulogin = :0"
    "  and coalesce(r.menu_secreto, 'N') <> 'S'"
    ") arvore order by grupo, codigo";

} // namespace

// The order of the texts fixes the indexes 0, 1 and 2 that DefineMarcas and GravaPrivilegiosNoMenu
// rely on.
TCheckListPrivilegios::TCheckListPrivilegios(QWidget *parent) : TQtControl<QListWidget>(parent)
{
    for (const char *texto : {"Alterar", "Incluir", "Excluir"}) {
        auto *item = new QListWidgetItem(QString::fromUtf8(texto), this);
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable | Qt::ItemIsSelectable);
        item->setCheckState(Qt::Unchecked);
    }
    // Connected after the items are created, so their initial unchecked state raises no click. The
    // signal also fires for changes made by code, which definindo_ filters out.
    connect(this, &QListWidget::itemChanged, this, [this](QListWidgetItem *) {
        if (!definindo_)
            UserEvent([this] { Click(); });
    });
}

bool TCheckListPrivilegios::Checked(int indice) const
{
    // An index outside the list has no item and counts as unticked, so TextoMarca(7) gives "N".
    const QListWidgetItem *it = item(indice);
    return it && it->checkState() == Qt::Checked;
}

void TCheckListPrivilegios::SetChecked(int indice, bool marcado)
{
    QListWidgetItem *it = item(indice);
    if (!it)
        return;
    // The signal is delivered inside setCheckState, so the flag has to cover just that call.
    definindo_ = true;
    it->setCheckState(marcado ? Qt::Checked : Qt::Unchecked);
    definindo_ = false;
}

void TCheckListPrivilegios::DefineMarcas(const QString &priva, const QString &privi,
                                         const QString &prive)
{
    SetChecked(0, priva.trimmed().toUpper() == QStringLiteral("S"));
    SetChecked(1, privi.trimmed().toUpper() == QStringLiteral("S"));
    SetChecked(2, prive.trimmed().toUpper() == QStringLiteral("S"));
}

QString TCheckListPrivilegios::TextoMarca(int indice) const
{
    return SN(Checked(indice));
}

NoMenu *TListaMenus::Procura(int chave)
{
    // The key is not a position: when row 0 is a group and row 1 an item, Itens[0] has key 1. The
    // returned pointer goes into Itens and must not be kept once the list is cleared or grows.
    for (NoMenu &no : Itens)
        if (no.Chave == chave)
            return &no;
    return nullptr;
}

NoMenu *TListaMenus::EntradaDoNo(const TTreeNode *no)
{
    // A group without children passes this test, but the search then finds no entry for its index.
    if (!no || no->HasChildren() || !no->Data().isValid())
        return nullptr;
    return Procura(no->Data().toInt());
}

void DefineListaMenusArvore(TTreeView *arvore, TListaMenus *lista)
{
    // The QPointer turns null when the list is destroyed, so a tree that outlives its list reads
    // as unbound.
    if (arvore)
        arvore->setProperty(PropriedadeLista, QVariant::fromValue(QPointer<QObject>(lista)));
}

TListaMenus *ListaMenusArvore(const TTreeView *arvore)
{
    if (!arvore)
        return nullptr;
    const QVariant valor = arvore->property(PropriedadeLista);
    if (!valor.isValid())
        return nullptr;
    return qobject_cast<TListaMenus *>(valor.value<QPointer<QObject>>().data());
}

bool NoMarcado(const TTreeNode *no)
{
    // Both 0 and -1 count as unmarked, so a node whose index was never set to a mark is not taken
    // for a marked one.
    return no && no->SelectedIndex() != 0 && no->SelectedIndex() != -1;
}

void MarcaNo(TTreeNode *no, bool marcado)
{
    if (!no)
        return;
    // Both indexes change together because NoMarcado reads the selected one and DesmarcaAncestrais
    // the image one.
    no->SetImageIndex(marcado ? 1 : 0);
    no->SetSelectedIndex(marcado ? 1 : 0);
}

void MarcaNoEDescendentes(TTreeNode *no)
{
    // A marked node ends the descent, so its children are not visited. A group that is marked
    // because of one child therefore keeps its other children as they are.
    if (!no || NoMarcado(no))
        return;
    MarcaNo(no, true);
    GravaMarcasNo(no);
    for (int i = 0; i < no->Count(); ++i) {
        TTreeNode *filho = no->Item(i);
        if (filho->HasChildren()) {
            MarcaNoEDescendentes(filho);
        } else {
            // The rights are written before the mark is tested, so an item already marked below an
            // unmarked group takes the ticked rights as well.
            GravaMarcasNo(filho);
            if (!NoMarcado(filho))
                MarcaNo(filho, true);
        }
    }
}

TTreeNode *MarcaAscendentes(TTreeNode *no)
{
    // Stopping early relies on the ancestors of a marked node being marked already.
    for (TTreeNode *pai = no ? no->Parent() : nullptr; pai; pai = pai->Parent()) {
        if (NoMarcado(pai))
            return pai;
        MarcaNo(pai, true);
    }
    return nullptr;
}

void DesmarcaRamo(TTreeNode *no)
{
    // An unmarked group is skipped with all that is below it. The entries keep their rights here;
    // only the marks change, and the save decides from them which rows go.
    if (!no || no->SelectedIndex() != 1)
        return;
    MarcaNo(no, false);
    for (int i = 0; i < no->Count(); ++i) {
        TTreeNode *filho = no->Item(i);
        if (filho->HasChildren())
            DesmarcaRamo(filho);
        else if (NoMarcado(filho))
            MarcaNo(filho, false);
    }
}

void DesmarcaAncestrais(TTreeNode *no)
{
    // The node itself is among the children examined, so it must be unmarked before this call or
    // the loop ends at its parent.
    for (TTreeNode *atual = no; atual && atual->Parent(); atual = atual->Parent()) {
        TTreeNode *pai = atual->Parent();
        // One child still marked keeps the parent marked, and that parent in turn keeps the ones
        // above, so the whole climb ends. With A and B marked in a group, unmarking A leaves the
        // group; unmarking B as well clears it.
        for (int i = 0; i < pai->Count(); ++i)
            if (pai->Item(i)->ImageIndex() == 1)
                return;
        if (NoMarcado(pai))
            MarcaNo(pai, false);
    }
}

void AplicaPrivilegiosRamo(TTreeNode *no)
{
    if (!no)
        return;
    // Marks are neither read nor changed, so unmarked items take the rights too; the save ignores
    // those unless the item is marked later.
    GravaMarcasNo(no);
    for (int i = 0; i < no->Count(); ++i) {
        TTreeNode *filho = no->Item(i);
        if (filho->HasChildren())
            AplicaPrivilegiosRamo(filho);
        else
            GravaMarcasNo(filho);
    }
}

void GravaPrivilegiosNoMenu(TListaMenus &lista, int chave, const TCheckListPrivilegios &checkList)
{
    // An unknown key, such as that of a group, changes nothing.
    if (NoMenu *no = lista.Procura(chave)) {
        no->Priva = checkList.TextoMarca(0);
        no->Privi = checkList.TextoMarca(1);
        no->Prive = checkList.TextoMarca(2);
    }
}

void LiberaListaMenus(TListaMenus &lista)
{
    lista.Itens.clear();
}

void MontaArvorePrivilegios(const QString &login, TTreeView *arvore, TListaMenus &lista)
{
    if (!arvore)
        return;
    arvore->Items().BeginUpdate();
    // Nodes and entries are emptied together because the indexes start again at 0 and old keys
    // would match new rows.
    arvore->Items().Clear();
    LiberaListaMenus(lista);
    std::unique_ptr<TQuery> q = AbreConsultaSQL(QString::fromUtf8(SQLArvore), Variant(login));
    // The last group row read. Later item rows hang under it, which is why the statement orders by
    // group and then by code.
    TTreeNode *topo = nullptr;
    // Counts group rows as well, so it stays the row number of the statement.
    int indice = 0;
    for (q->First(); !q->Eof(); q->Next(), ++indice) {
        const int codigo = q->FieldByName(QStringLiteral("codigo")).AsInteger();
        const int grupo = q->FieldByName(QStringLiteral("grupo")).AsInteger();
        const QString descricao = q->FieldByName(QStringLiteral("descricao")).AsString();
        // A group row carries its own code as its group. If the highest menucod is 900, the
        // synthetic group is 901 in group 901 and passes, while report 5 without a group is 906 in
        // group 901 and hangs under it.
        if (codigo == grupo) {
            topo = arvore->Items().Add(nullptr, descricao);
            topo->SetData(indice);
            MarcaNo(topo, false);
            continue;
        }
        const QString texto =
            q->FieldByName(QStringLiteral("atalho")).AsString() + u'-' + descricao;
        // An item whose group is not listed stands at the top by itself.
        TTreeNode *no =
            topo ? arvore->Items().AddChild(topo, texto) : arvore->Items().Add(nullptr, texto);
        no->SetData(indice);
        NoMenu entrada;
        entrada.Form = q->FieldByName(QStringLiteral("form")).AsString();
        entrada.Chave = indice;
        entrada.Login = login;
        entrada.Priva = FlagOuN(q->FieldByName(QStringLiteral("priva")));
        entrada.Privi = FlagOuN(q->FieldByName(QStringLiteral("privi")));
        entrada.Prive = FlagOuN(q->FieldByName(QStringLiteral("prive")));
        lista.Itens << entrada;
        // The row's existence marks the item, not its flags: a priv row with N in all three still
        // gives a marked item. A secret item never joins its row, so it stays unmarked.
        const bool temPriv = !q->FieldByName(QStringLiteral("privusulogin")).IsNull();
        MarcaNo(no, temPriv);
        if (temPriv)
            MarcaAscendentes(no);
    }
    arvore->Items().EndUpdate();
}

void GravaPrivilegiosArvore(const QString &login, TTreeView *arvore, TListaMenus &lista)
{
    if (!arvore)
        return;
    // A key listed twice (an item in two groups) keeps its row while either copy is marked.
    QSet<QString> marcadas;
    // The whole tree is read before anything is deleted, because an unmarked copy can come before
    // the marked one.
    for (TTreeNode *no = arvore->Items().GetFirstNode(); no; no = no->GetNext())
        if (const NoMenu *entrada = lista.EntradaDoNo(no); entrada && NoMarcado(no))
            marcadas.insert(entrada->Form);
    for (TTreeNode *no = arvore->Items().GetFirstNode(); no; no = no->GetNext()) {
        const NoMenu *entrada = lista.EntradaDoNo(no);
        if (!entrada)
            continue; // a group: it has no rights of its own
        if (NoMarcado(no)) {
            // With two marked copies of one key, the first may insert the row and the second then
            // updates it, so the rights of the later copy remain.
            if (ExisteRegistroSQL(QStringLiteral("Select privmenuform from priv where "
                                                 "privmenuform = :0 and privusulogin = :1"),
                                  VarArrayOf({Variant(entrada->Form), Variant(login)})))
                ExecutaSQL(
                    QStringLiteral("update priv set priva = :0, privi = :1, prive = :2 "
                                   "where privusulogin = :3 and privmenuform = :4"),
                    VarArrayOf({Variant(entrada->Priva), Variant(entrada->Privi),
                                Variant(entrada->Prive), Variant(login), Variant(entrada->Form)}));
            else
                ExecutaSQL(
                    QStringLiteral("insert into priv (privusulogin,privmenuform,priva,privi,prive) "
                                   "values (:0,:1,:2,:3,:4)"),
                    VarArrayOf({Variant(login), Variant(entrada->Form), Variant(entrada->Priva),
                                Variant(entrada->Privi), Variant(entrada->Prive)}));
        } else if (!marcadas.contains(entrada->Form)) {
            // Reached only when no copy of the key is marked; without that test an unmarked copy
            // would delete the row just saved for the other.
            ExecutaSQL(
                QStringLiteral("delete from priv where privusulogin = :0 and privmenuform = :1"),
                VarArrayOf({Variant(login), Variant(entrada->Form)}));
        }
    }
}
