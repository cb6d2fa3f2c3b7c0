-- Bills a service note. Its body belongs to the service-note billing, not built yet: until then
-- every call refuses, so no note is ever reported as billed.
CREATE OR REPLACE FUNCTION f_realizar_faturamento_nfs(p_funcionario integer, p_empresa integer,
                                                      p_servico integer, p_tcboleto integer,
                                                      p_data date, p_agora timestamp)
RETURNS TABLE (resultado integer, numero integer, codigo integer, mensagem text)
LANGUAGE plpgsql
AS $$
BEGIN
    RAISE EXCEPTION 'Função ainda não disponível: f_realizar_faturamento_nfs'
        USING ERRCODE = '0A000';
END;
$$;
