// The price grid's commands that open dialogs or other screens: the item pricing dialogs and
// what they hand back, the simulation panel and dialog, the price-book copy, the export and
// the price book print.
#include "core/data/ConsultaSQL.h"
#include "core/forms/FormMens.h"
#include "core/forms/RegistroForms.h"
#include "core/printing/Exportacao.h"
#include "core/system/UtilSistema.h"
#include "core/text/Texto.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/Button.h"
#include "platform/ui/CheckBox.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/DBGridColumns.h"
#include "platform/ui/Edit.h"
#include "platform/ui/GroupBox.h"
#include "platform/ui/Label.h"
#include "platform/ui/RadioGroup.h"
#include "platform/ui/ToolBar.h"
#include "products/FormPreco.h"
#include "products/FormPrecoCopiaLivro.h"
#include "products/FormPrecoItem.h"
#include "products/FormPrecoItemAnterior.h"
#include "products/FormPrecoItemDRE.h"
#include "products/FormPrecoSimulacao.h"
#include "products/TelaPrecificacao.h"
#include "shell/MenuDispatcher.h"

#include <QDir>
#include <QVBoxLayout>
#include <algorithm>
#include <type_traits>

#include <memory>

// ---- the item pricing dialogs

template <class T> void TFormPreco::AbreDialogoPreco()
{
    // An empty or closed price grid has no current row to fill the dialog from, so the command
    // does nothing, without a message.
    if (!QueryPreco->Active() || QueryPreco->IsEmpty())
        return;
    // Released when this scope ends, also after an error.
    auto dialogo = std::make_unique<T>();
    dialogo->DoCreate();
    // The dialog takes its permission to save from the state of tbGravar at this moment, so the
    // same command serves for viewing and for altering.
    dialogo->SetPodeGravar(tbGravar->Enabled());
    dialogo->PreencheDaLinha(*QueryPreco,
                             QueryPro->FieldByName(QStringLiteral("uvedes")).AsString());
    // Read after the row has filled the dialog and before the user can type. Taken after
    // ShowModal, it would always equal the edited text, and a change to the percentage could no
    // longer be told apart.
    const QString percCredICMS = dialogo->EditPercCredICMS->Text();
    dialogo->ShowModal();
    if (!dialogo->PodeRetornar(*QueryPreco))
        return;
    // The choice is made at compile time, so each instantiation contains only the call that
    // accepts its own dialog type; an ordinary if would not compile. The last branch takes
    // whatever type is left, so a further dialog needs a branch of its own above it.
    if constexpr (std::is_same_v<T, TFormPrecoItem>)
        RetornaPrecoItem(*dialogo, percCredICMS);
    else if constexpr (std::is_same_v<T, TFormPrecoItemAnterior>)
        RetornaPrecoItemAnterior(*dialogo, percCredICMS);
    else
        RetornaPrecoItemDRE(*dialogo, percCredICMS);
}

void TFormPreco::AbrePrecoItem()
{
    AbreDialogoPreco<TFormPrecoItem>();
}

void TFormPreco::AbrePrecoItemAnterior()
{
    AbreDialogoPreco<TFormPrecoItemAnterior>();
}

void TFormPreco::AbrePrecoItemDRE()
{
    AbreDialogoPreco<TFormPrecoItemDRE>();
}

void TFormPreco::RetornaPrecoItem(TFormPrecoItem &dialogo, const QString &percCredICMSAberto)
{
    RetornaDialogoPreco(dialogo, percCredICMSAberto);
}

void TFormPreco::RetornaPrecoItemAnterior(TFormPrecoItemAnterior &dialogo,
                                          const QString &percCredICMSAberto)
{
    RetornaDialogoPreco(dialogo, percCredICMSAberto);
}

void TFormPreco::RetornaPrecoItemDRE(TFormPrecoItemDRE &dialogo, const QString &percCredICMSAberto)
{
    RetornaDialogoPreco(dialogo, percCredICMSAberto);
}

void TFormPreco::RetornaDialogoPreco(TFormPrecoItemBase &d, const QString &percCredICMSAberto)
{
    // The three typed versions all end here through the common base class. The values go into
    // whatever row of QueryPreco is current, so the cursor must still be on the row that filled
    // the dialog.
    d.RetornaValores(*QueryPreco, percCredICMSAberto);
}

// ---- book copy, export, print

void TFormPreco::bbCopiarLivroClick(QObject *)
{
    auto dialogo = std::make_unique<TFormPrecoCopiaLivro>();
    // The global pointer does not own the dialog. As a QPointer it becomes null by itself when the
    // unique_ptr destroys the dialog at the end of this method.
    FormPrecoCopiaLivro = dialogo.get();
    dialogo->DoCreate();
    dialogo->lbQtdeProd->SetCaption(QStringLiteral("Aplicar ao(s) ") +
                                    QString::number(QueryPro->RecordCount()) +
                                    QStringLiteral(" selecionado(s)"));
    dialogo->ShowModal();
    // Confirmado becomes true only after validation and the user's yes, so leaving the dialog any
    // other way ends the command here.
    if (!dialogo->Confirmado)
        return;
    QList<int> produtos;
    {
        // The loop moves the cursor of the products grid. Controls are off meanwhile, and the
        // bookmark then brings the user back to the product that was current.
        QueryPro->DisableControls();
        const TBookmark marca = QueryPro->Bookmark();
        for (QueryPro->First(); !QueryPro->Eof(); QueryPro->Next())
            produtos << QueryPro->FieldByName(QStringLiteral("procod")).AsInteger();
        if (QueryPro->BookmarkValid(marca))
            QueryPro->GotoBookmark(marca);
        QueryPro->EnableControls();
    }
    try {
        // The target list arrives as text such as "(0,3,7)" and is passed on as the numbers 3 and
        // 7.
        CopiaLivroPreco(dialogo->LivroBase.toInt(),
                        TFormPrecoCopiaLivro::CodigosLivros(dialogo->LivrosAlvo), produtos);
    } catch (const EAbort &) {
        // EAbort is itself an Exception, so this handler must come before the general one, which
        // would otherwise show a message for a silent cancellation.
        throw;
    } catch (const Exception &e) {
        MostraMensagem(e.Message(), MENS_ADVERTENCIA);
        return;
    }
    MostraMensagem(QStringLiteral("Livro Copiado com Sucesso."), MENS_INFORMACAO);
    // Runs the selection again so that the grids show the prices just written by the copy.
    bbSelClick(bbSel);
}

void TFormPreco::ToolButton1Click(QObject *)
{
    if (!QueryPreco->Active() || QueryPreco->IsEmpty()) {
        MostraMensagem(QStringLiteral("Não há nada a ser exportado"), MENS_ADVERTENCIA);
        return;
    }
    // Both codes are read while the product filter still holds; they are what the filter and the
    // position are restored from after the export.
    const int produto = QueryPro->FieldByName(QStringLiteral("procod")).AsInteger();
    const int livro = QueryPreco->FieldByName(QStringLiteral("lpcod")).AsInteger();
    const QString nome =
        QDir(PastaDesktop())
            .filePath(QStringLiteral("Listagem de Produtos ") +
                      DataHoraServidor().toString(QStringLiteral("dd-MM-yyyy hhmmss")));
    // Locals are destroyed in reverse order, so declaring this before restaura means the filter is
    // put back while percorre is still in force.
    TPercorreLinhas percorre(*this);
    // Restoring from a destructor puts the product filter back even when the export throws.
    struct TRestaura
    {
        TFormPreco &tela;
        int produto, livro;
        ~TRestaura() { tela.RestauraFiltroProduto(produto, livro); }
    } restaura{*this, produto, livro};
    // Without the product filter the export covers the rows of all selected products, not just
    // those of the current one.
    QueryPreco->SetFilter(QString());
    ExportaParaArquivo(*QueryPreco, nome);
}

void TFormPreco::tbImprimirClick(QObject *)
{
    const QString nomeTela = QStringLiteral("FormRelLivroPreco");
    // Gives the open print screen, or null when there is none. It is called twice, before opening
    // and after.
    auto telaAberta = [&nomeTela]() -> TForm * {
        for (const TipoForm &f : ListaFormsAbertos)
            if (f.aberto && f.form && f.nome.compare(nomeTela, Qt::CaseInsensitive) == 0)
                return f.form;
        return nullptr;
    };
    // Must be found out before the menu call, because afterwards the screen is in the list either
    // way. A screen that was already open keeps the book its user had chosen.
    const bool jaAberta = telaAberta() != nullptr;
    const QString codigo = FrameFormPrecoFiltros1->EditLPCod->Text();
    const QString lista = FrameFormPrecoFiltros1->EditLPDes->Text();
    if (!AbrirTelaPorMenuForm(QStringLiteral("formrellivropreco")) || jaAberta)
        return;
    TForm *tela = telaAberta();
    if (!tela)
        return;
    // The fields are found by component name, and a missing name or another type gives null.
    // Renaming them in the print screen would stop the filling without any error.
    auto *livro = qobject_cast<TCustomEdit *>(tela->FindComponent(QStringLiteral("EditLivro")));
    auto *livroDes =
        qobject_cast<TCustomEdit *>(tela->FindComponent(QStringLiteral("EditLivroDes")));
    // With several books the code field holds this word and the description field holds the list,
    // so both are handed over. With a single book only its code is passed.
    if (codigo == QStringLiteral("VÁRIOS")) {
        if (livro)
            livro->SetText(codigo);
        if (livroDes)
            livroDes->SetText(lista);
    } else if (livro) {
        livro->SetText(codigo);
    }
}
