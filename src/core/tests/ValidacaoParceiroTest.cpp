#include "ValidacaoTestSupport.h"

#include "core/validation/Documentos.h"
#include "core/validation/ValidacaoParceiro.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"

namespace {

class ValidacaoParceiroTest : public ValidacaoTest
{
protected:
    void SetUp() override
    {
        ValidacaoTest::SetUp();
        ExecutaSQL(QStringLiteral("delete from cli where cliparcod between 6000 and 6999"));
        ExecutaSQL(QStringLiteral("delete from rep where repparcod between 6000 and 6999"));
        ExecutaSQL(QStringLiteral("delete from par where parcod between 6000 and 6999"));
        PermiteRepetido(false);
    }

    static void PermiteRepetido(bool permite)
    {
        ExecutaSQL(QStringLiteral("update conf set conf_permite_cpf_repetido = :0 "
                                  "where confempparcod = :1"),
                   VarArrayOf({Variant(permite ? "S" : "N"), Variant(EmpresaTeste)}));
    }

    static void Parceiro(int parcod, const char *nome, const char *documento)
    {
        ExecutaSQL(QStringLiteral("insert into par (parcod, pardes, parcnpjcpf) values "
                                  "(:0, :1, :2)"),
                   VarArrayOf({Variant(parcod), Variant(nome), Variant(documento)}));
    }
};

// A role screen as the party data module sees it: the active form, the party dataset (cached,
// opened on no party) and the role dataset named after its table.
struct TelaParceiro
{
    TForm form;
    TQuery par{&dbvux()};
    TDataSource dsPar;
    TQuery cadastro{&dbvux()};

    TelaParceiro(const QString &tela, const QString &tabela, const QString &chave)
    {
        form.setObjectName(tela);
        Prepara(par, QStringLiteral("select * from par where parcod = :0"));
        dsPar.SetDataSet(&par);
        cadastro.setObjectName(QStringLiteral("Query") + tabela);
        Prepara(cadastro, QStringLiteral("select * from ") + tabela + QStringLiteral(" where ") +
                              chave + QStringLiteral(" = :0"));
        MostraAtivo(form);
    }

    static void Prepara(TQuery &query, const QString &sql)
    {
        query.SQL().SetText(sql);
        query.SetCachedUpdates(true);
        query.Params()[0].SetValue(Variant(-1));
        query.Open();
    }

    // A new party whose document is typed.
    void Digita(const QString &documento)
    {
        par.Insert();
        par.FieldByName(QStringLiteral("parcnpjcpf")).SetAsString(documento);
    }

    TField &Documento() { return par.FieldByName(QStringLiteral("parcnpjcpf")); }
};

// The document each screen asks for; a refusal shows its message and aborts silently, leaving
// the typed party as it was; an accepted one takes the mask of its kind.
TEST_F(ValidacaoParceiroTest, DocumentoConformeATela)
{
    struct Caso
    {
        const char *tela;
        const char *documento;
        const char *mensagem; // empty: accepted
        QString mascara;
    };
    const QList<Caso> casos = {
        {"FormCli", "529.982.247-25", "", MascaraCPF},
        {"FormCli", "529.982.247-24", "Informe um CPF válido.", {}},
        {"FormCli", "111.111.111-11", "Informe um CPF válido.", {}}, // consistent digits
        {"FormCli", "", "Informe um CPF válido.", {}},
        {"FormCli", "11.444.777/0001-61", "", MascaraCNPJ},
        {"FormCli", "11.444.777/0001-62", "Informe um CNPJ válido.", {}},
        {"FormCli", "00000000000000", "Informe um CNPJ válido.", {}},
        {"FormRep", "AB.CDE.FGH/IJKL-12", "", MascaraCNPJAlfanumerico},
        {"FormRep", "AB.CDE.FGH/IJK-12", "Informe um CNPJ válido.", {}},
        {"FormFun", "AB.CDE.FGH/IJKL-12", "", MascaraCNPJAlfanumerico},
        {"FormFun", "AB.CDE.FGH/IJK-12", "Informe um CNPJ vílido.", {}},
        {"FormFun", "11.444.777/0001-61", "Informe um CPF válido.", {}},
        {"FormEmp", "529.982.247-25", "Informe um CNPJ válido.", {}},
        {"FormEmp", "11444777000161", "", MascaraCNPJ},
        {"FormOutra", "52998224725", "", MascaraCPF},
        {"FormEmp", "*", "", QString()}, // no document: nothing checked, no mask
        {"FormCli", "' or ''='", "Informe um CPF válido.", {}}, // quotes are just characters
    };
    for (const Caso &caso : casos) {
        SCOPED_TRACE(QStringLiteral("%1 %2").arg(caso.tela, caso.documento).toStdString());
        TelaParceiro tela(caso.tela, QStringLiteral("rep"), QStringLiteral("repparcod"));
        tela.Documento().SetEditMask(QStringLiteral("antes"));
        tela.Digita(caso.documento);
        if (*caso.mensagem) {
            EsperaMensagem(QString::fromUtf8(caso.mensagem));
            EXPECT_THROW(ValidaCNPJCPFParceiro(&tela.dsPar, &tela.cadastro), EAbort);
            EXPECT_EQ(tela.Documento().EditMask(), QStringLiteral("antes"));
        } else {
            EXPECT_NO_THROW(ValidaCNPJCPFParceiro(&tela.dsPar, &tela.cadastro));
            EXPECT_EQ(tela.Documento().EditMask(), caso.mascara);
        }
        EXPECT_EQ(tela.par.State(), dsInsert);
        EXPECT_EQ(tela.Documento().AsString(), QString::fromUtf8(caso.documento));
        EXPECT_EQ(dialogs.PendingAnswers(), 0);
    }
}

// A new client whose document another client already has is refused and the existing one
// shown, unless the company allows repeated documents for clients. The document is bound: a
// quote typed with it is dropped with the punctuation and finds the same party.
TEST_F(ValidacaoParceiroTest, ClienteJaCadastradoConformeAEmpresa)
{
    Parceiro(6001, "JOAO DA SILVA", "52998224725");
    ExecutaSQL(QStringLiteral("insert into cli (cliparcod) values (6001)"));

    {
        TelaParceiro tela(QStringLiteral("FormCli"), QStringLiteral("cli"),
                          QStringLiteral("cliparcod"));
        tela.Digita(QStringLiteral("529.982.247-25'"));
        EsperaMensagem(QStringLiteral("Registro já Cadastrado!"), MENS_INFORMACAO);
        ValidaCNPJCPFParceiro(&tela.dsPar, &tela.cadastro);
        EXPECT_EQ(tela.par.State(), dsBrowse);
        EXPECT_TRUE(tela.par.IsEmpty()); // the typed party is gone
        ASSERT_EQ(tela.cadastro.RecordCount(), 1);
        EXPECT_EQ(tela.cadastro.FieldByName("cliparcod").AsInteger(), 6001);
        EXPECT_EQ(tela.Documento().EditMask(), MascaraCPF);
    }

    PermiteRepetido(true);
    {
        TelaParceiro tela(QStringLiteral("FormCli"), QStringLiteral("cli"),
                          QStringLiteral("cliparcod"));
        tela.Digita(QStringLiteral("52998224725"));
        ValidaCNPJCPFParceiro(&tela.dsPar, &tela.cadastro);
        EXPECT_EQ(tela.par.State(), dsInsert);
        EXPECT_TRUE(tela.cadastro.IsEmpty());
    }

    // Repeated documents are a client matter: a representative is refused all the same.
    ExecutaSQL(QStringLiteral("insert into rep (repparcod) values (6001)"));
    {
        TelaParceiro tela(QStringLiteral("FormRep"), QStringLiteral("rep"),
                          QStringLiteral("repparcod"));
        tela.Digita(QStringLiteral("52998224725"));
        EsperaMensagem(QStringLiteral("Registro já Cadastrado!"), MENS_INFORMACAO);
        ValidaCNPJCPFParceiro(&tela.dsPar, &tela.cadastro);
        EXPECT_EQ(tela.par.State(), dsBrowse);
        EXPECT_EQ(tela.cadastro.FieldByName("repparcod").AsInteger(), 6001);
    }

    // Only a new party is looked up: editing an existing one asks nothing.
    {
        TelaParceiro tela(QStringLiteral("FormCli"), QStringLiteral("cli"),
                          QStringLiteral("cliparcod"));
        Parceiro(6009, "OUTRO", "11144477735");
        tela.par.Close();
        tela.par.Params()[0].SetValue(Variant(6009));
        tela.par.Open();
        tela.par.Edit();
        tela.Documento().SetAsString(QStringLiteral("52998224725"));
        ValidaCNPJCPFParceiro(&tela.dsPar, &tela.cadastro);
        EXPECT_EQ(tela.par.State(), dsEdit);
    }
}

// A party known under another role: the user may take it into this registration (the party is
// reopened in edit with a new role row) or drop the typed party.
TEST_F(ValidacaoParceiroTest, ParceiroDeOutroCadastro)
{
    Parceiro(6002, "FORNECEDOR X", "11444777000161");
    const QString pergunta =
        QStringLiteral("FORNECEDOR X (11.444.777/0001-61) já está cadastrado como parceiro.\r\n"
                       "Deseja incluir seus dados neste cadastro? \r\n"
                       "Atenção as alterações efetuadas neste registro serão canceladas!");

    {
        TelaParceiro tela(QStringLiteral("FormRep"), QStringLiteral("rep"),
                          QStringLiteral("repparcod"));
        tela.Digita(QStringLiteral("11.444.777/0001-61"));
        EsperaMensagem(pergunta, MENS_CONFIRMACAO, mrNo);
        ValidaCNPJCPFParceiro(&tela.dsPar, &tela.cadastro);
        EXPECT_EQ(tela.par.State(), dsBrowse);
        EXPECT_TRUE(tela.par.IsEmpty());
        EXPECT_EQ(tela.cadastro.State(), dsBrowse);
    }
    {
        TelaParceiro tela(QStringLiteral("FormRep"), QStringLiteral("rep"),
                          QStringLiteral("repparcod"));
        tela.Digita(QStringLiteral("11444777000161"));
        EsperaMensagem(pergunta, MENS_CONFIRMACAO, mrYes);
        ValidaCNPJCPFParceiro(&tela.dsPar, &tela.cadastro);
        EXPECT_EQ(tela.par.State(), dsEdit);
        EXPECT_EQ(tela.par.FieldByName("parcod").AsInteger(), 6002);
        EXPECT_EQ(tela.par.FieldByName("pardes").AsString(), QStringLiteral("FORNECEDOR X"));
        EXPECT_EQ(tela.cadastro.State(), dsInsert);
        EXPECT_EQ(tela.Documento().EditMask(), MascaraCNPJ);
    }
    // Nothing is written until the screen saves.
    EXPECT_FALSE(ExisteRegistroSQL(QStringLiteral("select 1 from rep where repparcod = 6002")));
}

} // namespace
