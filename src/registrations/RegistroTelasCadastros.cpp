/*
 * Connects the registration forms to the shell, so that menus and other screens can open them
 * without including their headers. A form is registered by its key, and some are also given a
 * classic menu item or made the screen for one kind of party. The lambdas capture nothing: they
 * name the form variable and read it when they run, not when they are registered.
 */
#include "registrations/RegistroTelasCadastros.h"

#include "registrations/FormCBO.h"
#include "registrations/FormCFOP.h"
#include "registrations/FormCli.h"
#include "registrations/FormDepE.h"
#include "registrations/FormDepP.h"
#include "registrations/FormDistr.h"
#include "registrations/FormEmp.h"
#include "registrations/FormForn.h"
#include "registrations/FormFunc.h"
#include "registrations/FormGCE.h"
#include "registrations/FormLP.h"
#include "registrations/FormLoc.h"
#include "registrations/FormNCM.h"
#include "registrations/FormPCred.h"
#include "registrations/FormPais.h"
#include "registrations/FormPlpg.h"
#include "registrations/FormPrac.h"
#include "registrations/FormRA.h"
#include "registrations/FormRCA.h"
#include "registrations/FormReg.h"
#include "registrations/FormRep.h"
#include "registrations/FormRota.h"
#include "registrations/FormTDVNF.h"
#include "registrations/FormTipoForn.h"
#include "registrations/FormTmex.h"
#include "registrations/FormUF.h"
#include "shell/CadastroParceiro.h"
#include "shell/RegistroTelas.h"

void RegistrarTelasCadastros()
{
    RegistraTela(QStringLiteral("formcbo"), FormCBO);
    RegistraTela(QStringLiteral("formtipoforn"), FormTipoForn);
    RegistraTela(QStringLiteral("formdistr"), FormDistr);
    // A classic menu item has its own key, unrelated to the form key, and shows the form directly
    // through MostrarForm. Renaming one key does not carry over to the other.
    RegistraItemMenuClassico(QStringLiteral("comforndistri"), [] { MostrarForm(FormDistr); });
    RegistraTela(QStringLiteral("formtdvnf"), FormTDVNF);
    RegistraItemMenuClassico(QStringLiteral("ventdvnf"), [] { MostrarForm(FormTDVNF); });
    RegistraTela(QStringLiteral("formtmex"), FormTmex);
    RegistraItemMenuClassico(QStringLiteral("cadtmex"), [] { MostrarForm(FormTmex); });
    RegistraTela(QStringLiteral("formcfop"), FormCFOP);
    RegistraTela(QStringLiteral("formdepp"), FormDepP);
    RegistraTela(QStringLiteral("formgce"), FormGCE);
    RegistraTela(QStringLiteral("formncm"), FormNCM);
    RegistraItemMenuClassico(QStringLiteral("cancm"), [] { MostrarForm(FormNCM); });
    RegistraTela(QStringLiteral("formloc"), FormLoc);
    RegistraTela(QStringLiteral("formlp"), FormLP);
    RegistraTela(QStringLiteral("formpcred"), FormPCred);
    // The key does not follow the form's name here: "formpp" opens FormPlpg.
    RegistraTela(QStringLiteral("formpp"), FormPlpg);
    RegistraTela(QStringLiteral("formpais"), FormPais);
    RegistraTela(QStringLiteral("formuf"), FormUF);
    RegistraTela(QStringLiteral("formdepe"), FormDepE);
    RegistraTela(QStringLiteral("formfunc"), FormFunc);
    RegistraTela(QStringLiteral("formreg"), FormReg);
    RegistraTela(QStringLiteral("formrota"), FormRota);
    // Another key that differs from its form: "formpraca" opens FormPrac.
    RegistraTela(QStringLiteral("formpraca"), FormPrac);
    RegistraTela(QStringLiteral("formra"), FormRA);
    RegistraTela(QStringLiteral("formemp"), FormEmp);
    // Without a stated return type the lambda would return the type of the FormEmp variable
    // itself; the cast makes it return a TForm pointer.
    DefineTelaCadastroParceiro(TTelaParceiro::Emp, [] { return static_cast<TForm *>(FormEmp); });
    RegistraTela(QStringLiteral("formrca"), FormRCA);
    DefineTelaCadastroParceiro(TTelaParceiro::RCA, [] { return static_cast<TForm *>(FormRCA); });
    RegistraTela(QStringLiteral("formcli"), FormCli);
    // Here data() hands out the pointer that FormCli holds, so no cast is written.
    DefineTelaCadastroParceiro(TTelaParceiro::Cli, [] { return FormCli.data(); });
    RegistraTela(QStringLiteral("formforn"), FormForn);
    // FormForn is the only form here registered in all three ways: by form key, as a classic menu
    // item and as a party screen.
    RegistraItemMenuClassico(QStringLiteral("coforfor"), [] { MostrarForm(FormForn); });
    DefineTelaCadastroParceiro(TTelaParceiro::Forn, [] { return static_cast<TForm *>(FormForn); });
    RegistraTela(QStringLiteral("formrep"), FormRep);
    DefineTelaCadastroParceiro(TTelaParceiro::Rep, [] { return static_cast<TForm *>(FormRep); });
}
