#pragma once

// The fixture of the stock screen tests: the invoicing tests' company, user, products and stock
// rows (FaturamentoTestSupport), the support login, the stock screens registered as the menu
// knows them, a brand on every product (the screens name products by section, brand and
// packaging) and the scripted answers to messages.
#include "invoicing/tests/FaturamentoTestSupport.h"
#include "platform/db/TDataSet.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/Panel.h"
#include "registrations/tests/CadastrosTestSupport.h"
#include "stock/FormAjusteEst.h"
#include "stock/FormApp.h"
#include "stock/FormAvarias.h"
#include "stock/FormCompPro.h"
#include "stock/FormDesagregacao.h"
#include "stock/FormHoneyWell.h"
#include "stock/FormICustoPro.h"
#include "stock/FormManEstPend.h"
#include "stock/FormMnQtdeDiverg.h"
#include "stock/FormOP.h"
#include "stock/FormProConvert.h"
#include "stock/FrmContagemEst.h"
#include "stock/FrmCtrlContagemEst.h"
#include "stock/RegistroTelasEstoque.h"

#include <QDir>

namespace estoque_teste {

using namespace faturamento_teste;

// The stock tables that refer to products, emptied before the products are.
inline void LimpaTabelasEstoque()
{
    if (dbvux().InTransaction())
        dbvux().Rollback();
    for (const char *tabela : {"ajusteesti",
                               "ajusteest",
                               "pci",
                               "pc",
                               "procorte",
                               "contagemi",
                               "contagem",
                               "ilotes_inventario",
                               "itens_inventario",
                               "inventario",
                               "fpe",
                               "opiicp",
                               "opimp",
                               "opi",
                               "op",
                               "promp",
                               "proicp",
                               "proacabado",
                               "icp",
                               "proconvert",
                               "preco"})
        ExecutaSQL(QStringLiteral("delete from ") + QString::fromLatin1(tabela));
}

// Types `valor` (Null: empties it) into a field of a list's row found by its key, as a user
// does; true when the row was stored (a refusal leaves it unchanged).
inline bool DigitaLinha(TDataSet *q, const char *chave, int codigo, const char *campo,
                        const Variant &valor)
{
    EXPECT_TRUE(q->Locate(QString::fromLatin1(chave), Variant(codigo)));
    q->Edit();
    q->FieldByName(QString::fromLatin1(campo)).SetValue(valor);
    try {
        q->Post();
    } catch (const EAbort &) {
        q->Cancel();
        return false;
    }
    return true;
}

class TelasEstoqueTest : public FaturamentoTest
{
protected:
    static constexpr int Marca = 7301;

    void SetUp() override
    {
        LimpaTabelasEstoque();
        FaturamentoTest::SetUp();
        IniciaSessaoTeste();
        RegistrarTelasEstoque();
        DefineEmpresaSessao(Empresa);
        Sessao.CodigoUsuario = Usuario;
        ExecutaSQL(QStringLiteral("insert into marcas (marcascod, marcasdes) values (:0, 'MARCA') "
                                  "on conflict do nothing"),
                   Marca);
    }

    void TearDown() override
    {
        FechaTelasEstoque();
        EncerraTelasTeste();
        FaturamentoTest::TearDown();
    }

    // The stock screens are freed (closing them would ask about what they hold).
    static void FechaTelasEstoque()
    {
        for (QObject *tela : std::initializer_list<QObject *>{
                 FormAjusteEst.data(), FormAvarias.data(), FormManEstPend.data(),
                 FormMnQtdeDiverg.data(), FrmCtrlContagemEst.data(), FrmContagemEst.data(),
                 FormCompPro.data(), FormICustoPro.data(), FormApp.data(), FormDesagregacao.data(),
                 FormProConvert.data()})
            delete tela;
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // A product with a brand, one packaging and `estoque` units; its packaging code.
    static int ProdutoMarca(int procod, double mult = 1, double estoque = 10)
    {
        const int uve = Produto(procod, {mult}, estoque)[0];
        ExecutaSQL(
            QStringLiteral("update pro set promarcascod = :0, proref = :1 where procod = :2"),
            VarArrayOf({Marca, QStringLiteral("REF%1").arg(procod), procod}));
        ExecutaSQL(QStringLiteral("update uve_base set uvedispven = 'S' where uvecod = :0"), uve);
        ExecutaSQL(QStringLiteral("update est set estdispven = 'S' where estprocod = :0"), procod);
        return uve;
    }

    static void Saldos(int procod, double estoque, double reservado, double bloqueado,
                       double pendente)
    {
        ExecutaSQL(QStringLiteral("update est set estqtde = :0, estqtderes = :1, estqtdebloq = :2, "
                                  "estqtdepend = :3 where estempparcod = :4 and estprocod = :5"),
                   VarArrayOf({estoque, reservado, bloqueado, pendente, Empresa, procod}));
    }

    void Responde(const QString &texto, TModalResult resultado)
    {
        RespondeMensagem(dialogs, texto, resultado);
    }

    // The next message, whose text contains `texto`.
    void RespondeContendo(const QString &texto, TModalResult resultado)
    {
        dialogs.AnswerForm("TFormMens", [texto, resultado](TForm &mens) {
            EXPECT_TRUE(mens.DialogText().contains(texto)) << mens.DialogText().toStdString();
            return resultado;
        });
    }

    static void SalvaImagemEstoque(QWidget &tela, const QString &nome)
    {
        tela.grab().save(QDir(QCoreApplication::applicationDirPath()).filePath(nome));
    }

    TScriptedDialogs dialogs;
};

} // namespace estoque_teste
