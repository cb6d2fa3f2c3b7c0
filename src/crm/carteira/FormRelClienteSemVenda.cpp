/*
 * Builds the filter page of the clients-without-sales report and turns what was typed there into
 * named request parameters. The constructor creates the controls through the helpers of
 * TFormRelVendaBase and keeps their pointers; FormCreate then restricts the seller field, and
 * Parametros reads the same controls back. A new filter therefore needs both a control in the
 * constructor and a line in Parametros.
 */
#include "crm/carteira/FormRelClienteSemVenda.h"

#include "platform/ui/ComboBox.h"
#include "platform/ui/Edit.h"
#include "reports/LookupsEstoque.h"
#include "reports/LookupsVenda.h"

QPointer<TFormRelClienteSemVenda> FormRelClienteSemVenda;

TFormRelClienteSemVenda::TFormRelClienteSemVenda(QWidget *parent)
    : TFormRelVendaBase(parent, QStringLiteral("FormRelClienteSemVenda"),
                        QStringLiteral("Relatório Cliente Sem Venda"),
                        QStringLiteral("RELATÓRIO CLIENTE SEM VENDA"))
{
    // Parâmetros para seleção de clientes.
    EditSup = Codigo(QStringLiteral("Supervisor"), QStringLiteral("EditSup"),
                     ConsultaSupervisorAtivo(), true, &EditSupDes);
    EditCatRCA = Codigo(QStringLiteral("Cat. Vendedor"), QStringLiteral("EditCatRCA"),
                        TLookupRel::CategoriaRepresentante, true, &EditCatRCADes);
    EditAV = Codigo(QStringLiteral("Área de Venda"), QStringLiteral("EditAV"),
                    TLookupRel::AreaVenda, true, &EditAVDes);
    EditGrupoCli = Codigo(QStringLiteral("Grupo Cliente"), QStringLiteral("EditGrupoCli"),
                          TLookupRel::GrupoCliente, true, &EditGrupoCliDes);
    EditLoc = Codigo(QStringLiteral("Localidade"), QStringLiteral("EditLoc"),
                     TLookupRel::Localidade, true, &EditLocDes);
    EditRCA = Codigo(QStringLiteral("Vendedor"), QStringLiteral("EditRCA"),
                     TLookupRel::RepresentanteAtivo, true, &EditRCADes);
    // Parâmetros para restrição de vendas.
    EditEmp = Codigo(QStringLiteral("Empresa"), QStringLiteral("EditEmp"), TLookupRel::Empresa,
                     true, &EditEmpDes);
    EditForn = Codigo(QStringLiteral("Fornecedor"), QStringLiteral("EditForn"),
                      ConsultaFornecedorEstoque(), true, &EditFornDes);
    // One call yields the four classification fields that Parametros reads as Classif.EditDepp,
    // EditSecp, EditCat and EditScat.
    Classif = Classificacao(TFormaCascata::Pai);
    // Brand and family are created without a description field, which is why Parametros passes
    // their code edits alone.
    EditMarca = Codigo(QStringLiteral("Marca"), QStringLiteral("EditMarca"), TLookupRel::Marca);
    EditFam =
        Codigo(QStringLiteral("Família"), QStringLiteral("EditFam"), ConsultaFamiliaProduto());
    // The position of an item is what gets sent, not its text: "Com atraso" travels as index 1.
    // Reordering or inserting items here changes the meaning of P_ATRASO; the same holds for
    // cbOrdem and cbBloqueado.
    cbAtraso = Combo(
        QStringLiteral("Clientes em atraso"), QStringLiteral("cbAtraso"),
        {QStringLiteral("Todos"), QStringLiteral("Com atraso"), QStringLiteral("Sem atraso")});
    EditDias = Texto(QStringLiteral("Sem vendas Acima de:"), QStringLiteral("EditDias"), 60);
    // Starting value, so that the form does not open with an empty number of days.
    EditDias->SetText(QStringLiteral("1"));
    cbOrdem = Combo(QStringLiteral("Ordenação"), QStringLiteral("cbOrdem"),
                    {QStringLiteral("Crescente"), QStringLiteral("Decrescente"),
                     QStringLiteral("Cód.Cliente")});
    cbBloqueado = Combo(QStringLiteral("Cliente Bloqueado"), QStringLiteral("cbBloqueado"),
                        {QStringLiteral("Todos"), QStringLiteral("Sim"), QStringLiteral("Não")});
}

TFormRelClienteSemVenda::~TFormRelClienteSemVenda()
{
    // Clears the global while the base destructors have yet to run, and leaves it alone when it
    // already points to another instance.
    if (FormRelClienteSemVenda == this)
        FormRelClienteSemVenda = nullptr;
}

void TFormRelClienteSemVenda::FormCreate(QObject *sender)
{
    TFormRelVendaBase::FormCreate(sender);
    // Comes after the base's own creation step, and relies on the EditRCA made in the constructor.
    FixaVendedorSemDireito(EditRCA, QStringLiteral("bbRCA"));
}

// The P_ names are the contract with the request named by NomeRelatorio, so renaming one here
// means renaming it there too. Where a description edit exists, it goes along with its code.
void TFormRelClienteSemVenda::Parametros(TPedidoRelatorio &p) const
{
    p.Inteiro(QStringLiteral("P_EMP"), EditEmp, EditEmpDes);
    p.Inteiro(QStringLiteral("P_SUP"), EditSup, EditSupDes);
    p.Inteiro(QStringLiteral("P_RCA"), EditRCA, EditRCADes);
    p.Inteiro(QStringLiteral("P_CATRCA"), EditCatRCA, EditCatRCADes);
    p.Inteiro(QStringLiteral("P_FORN"), EditForn, EditFornDes);
    p.Inteiro(QStringLiteral("P_DEPP"), Classif.EditDepp);
    p.Inteiro(QStringLiteral("P_SECP"), Classif.EditSecp);
    p.Inteiro(QStringLiteral("P_CAT"), Classif.EditCat);
    p.Inteiro(QStringLiteral("P_SCAT"), Classif.EditScat);
    p.Inteiro(QStringLiteral("P_MARCA"), EditMarca);
    p.Inteiro(QStringLiteral("P_FAM"), EditFam);
    p.Inteiro(QStringLiteral("P_GRUPOCLI"), EditGrupoCli, EditGrupoCliDes);
    p.Inteiro(QStringLiteral("P_LOC"), EditLoc, EditLocDes);
    p.Inteiro(QStringLiteral("P_AV"), EditAV, EditAVDes);
    p.Inteiro(QStringLiteral("P_DIAS"), EditDias);
    p.Indice(QStringLiteral("P_ATRASO"), cbAtraso->ItemIndex());
    p.Indice(QStringLiteral("P_CLIBLOQ"), cbBloqueado->ItemIndex());
    p.Indice(QStringLiteral("P_ORDEM"), cbOrdem->ItemIndex(), 1);
}
