-- The address of a report on the company's report server, for the companion report reader:
-- "http://" + conf_jasper_ip (kept as given when it already names http:// or https://) + ":" +
-- conf_jasper_porta (left out when empty) + "/" + conf_jasper_caminho (without its outer "/") +
-- "?relatorio=" + the report, then "&" + each parameter. The parameter text holds NAME=value
-- pairs separated by "&" ("P_OPCOD=12"); names, values and the report are percent-encoded
-- (f_url_codificar), empty pairs dropped. A company without a report server (no conf row or no
-- conf_jasper_ip) raises "Servidor de relatórios não configurado para a empresa." (P0002).
CREATE OR REPLACE FUNCTION f_retornar_url_jasperreader(p_empresa integer, p_relatorio text,
                                                       p_parametros text)
RETURNS text
LANGUAGE plpgsql STABLE
AS $$
DECLARE
    v_ip text;
    v_porta text;
    v_caminho text;
    v_url text;
    v_par text;
BEGIN
    SELECT btrim(conf_jasper_ip), btrim(conf_jasper_porta),
           btrim(btrim(conf_jasper_caminho), '/')
      INTO v_ip, v_porta, v_caminho
      FROM conf WHERE confempparcod = p_empresa;
    IF coalesce(v_ip, '') = '' THEN
        RAISE EXCEPTION 'Servidor de relatórios não configurado para a empresa.'
            USING ERRCODE = 'no_data_found';
    END IF;
    v_url := CASE WHEN v_ip ~* '^https?://' THEN rtrim(v_ip, '/') ELSE 'http://' || v_ip END
             || CASE WHEN coalesce(v_porta, '') = '' THEN '' ELSE ':' || v_porta END
             || '/' || coalesce(v_caminho, '')
             || '?relatorio=' || f_url_codificar(p_relatorio);
    FOREACH v_par IN ARRAY string_to_array(coalesce(p_parametros, ''), '&') LOOP
        CONTINUE WHEN btrim(v_par) = '';
        v_url := v_url || '&' ||
                 CASE WHEN strpos(v_par, '=') > 0
                      THEN f_url_codificar(btrim(split_part(v_par, '=', 1))) || '='
                           || f_url_codificar(substr(v_par, strpos(v_par, '=') + 1))
                      ELSE f_url_codificar(btrim(v_par)) END;
    END LOOP;
    RETURN v_url;
END;
$$;
