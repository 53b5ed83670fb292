-- Row-level security of schema.sql, checked as the roles the backend uses for requests.
-- Alice and Bob sign in; their ids arrive lower-case in the token and upper-case in the rows.
\set ON_ERROR_STOP on
\set alice '5f2b1c3e-8a4d-4e6f-9b7a-1c2d3e4f5a6b'
\set bob '0a1b2c3d-4e5f-4a6b-8c7d-9e0f1a2b3c4d'

insert into auth.users (id, email) values (:'alice', 'alice@example.com'), (:'bob', 'bob@example.com');

-- Alice stores two answers under her upper-case id and reads back the id of each.
begin;
set local role authenticated;
select set_config('request.jwt.claim.sub', :'alice', true) as subject \gset
do $$
declare
    new_id uuid;
begin
    insert into public.user_entries (created_at, user_id, prompt_type, result)
    values ('2025-01-31T09:05:07Z', '5F2B1C3E-8A4D-4E6F-9B7A-1C2D3E4F5A6B', 'translate', 'Hallo')
    returning id into new_id;
    if new_id is null then
        raise exception 'FAIL: the insert returned no id';
    end if;
    insert into public.user_entries (created_at, user_id, prompt_type, result)
    values (now(), '5F2B1C3E-8A4D-4E6F-9B7A-1C2D3E4F5A6B', 'answer', '');
end
$$;
commit;

-- Bob stores one answer; he cannot store one in Alice's name, whatever the case of her id.
begin;
set local role authenticated;
select set_config('request.jwt.claim.sub', :'bob', true) as subject \gset
insert into public.user_entries (created_at, user_id, prompt_type, result)
values (now(), '0A1B2C3D-4E5F-4A6B-8C7D-9E0F1A2B3C4D', 'explain', 'Bob''s');
do $$
begin
    begin
        insert into public.user_entries (created_at, user_id, prompt_type, result)
        values (now(), '5F2B1C3E-8A4D-4E6F-9B7A-1C2D3E4F5A6B', 'answer', 'forged');
        raise exception 'FAIL: Bob stored a row in Alice''s name (upper case)';
    exception when insufficient_privilege then
        null;
    end;
    begin
        insert into public.user_entries (created_at, user_id, prompt_type, result)
        values (now(), '5f2b1c3e-8a4d-4e6f-9b7a-1c2d3e4f5a6b', 'answer', 'forged');
        raise exception 'FAIL: Bob stored a row in Alice''s name (lower case)';
    exception when insufficient_privilege then
        null;
    end;
    if (select count(*) from public.user_entries) <> 1 then
        raise exception 'FAIL: Bob sees % rows instead of his one', (select count(*) from public.user_entries);
    end if;
end
$$;
commit;

-- Bob cannot change or remove anyone's rows: update, delete and truncate are not granted at all
-- (truncate would pass row-level security by).
begin;
set local role authenticated;
select set_config('request.jwt.claim.sub', :'bob', true) as subject \gset
do $$
begin
    begin
        update public.user_entries set result = 'changed';
        raise exception 'FAIL: Bob could update rows';
    exception when insufficient_privilege then
        null;
    end;
    begin
        delete from public.user_entries;
        raise exception 'FAIL: Bob could delete rows';
    exception when insufficient_privilege then
        null;
    end;
    begin
        truncate public.user_entries;
        raise exception 'FAIL: Bob could truncate the history';
    exception when insufficient_privilege then
        null;
    end;
end
$$;
commit;

begin;
set local role anon;
do $$
begin
    begin
        truncate public.user_entries;
        raise exception 'FAIL: an anonymous request could truncate the history';
    exception when insufficient_privilege then
        null;
    end;
end
$$;
commit;

-- Alice sees exactly her two rows.
begin;
set local role authenticated;
select set_config('request.jwt.claim.sub', :'alice', true) as subject \gset
do $$
begin
    if (select count(*) from public.user_entries) <> 2 then
        raise exception 'FAIL: Alice sees % rows instead of her two', (select count(*) from public.user_entries);
    end if;
    if exists (select 1 from public.user_entries where lower(user_id) <> '5f2b1c3e-8a4d-4e6f-9b7a-1c2d3e4f5a6b') then
        raise exception 'FAIL: Alice sees another user''s row';
    end if;
end
$$;
commit;

-- Nobody signed in: no reading, no writing.
begin;
set local role anon;
do $$
begin
    begin
        insert into public.user_entries (created_at, user_id, prompt_type, result)
        values (now(), '5F2B1C3E-8A4D-4E6F-9B7A-1C2D3E4F5A6B', 'answer', 'anonymous');
        raise exception 'FAIL: an anonymous request stored a row';
    exception when insufficient_privilege then
        null;
    end;
    begin
        perform count(*) from public.user_entries;
        raise exception 'FAIL: an anonymous request read the history';
    exception when insufficient_privilege then
        null;
    end;
end
$$;
commit;

-- A signed-in user without a token subject (auth.uid() null) gets nothing either.
begin;
set local role authenticated;
do $$
begin
    begin
        insert into public.user_entries (created_at, user_id, prompt_type, result)
        values (now(), '5F2B1C3E-8A4D-4E6F-9B7A-1C2D3E4F5A6B', 'answer', 'no subject');
        raise exception 'FAIL: a request without a subject stored a row';
    exception when insufficient_privilege then
        null;
    end;
end
$$;
commit;

-- Rows that are not what the program writes are refused.
begin;
set local role authenticated;
select set_config('request.jwt.claim.sub', :'alice', true) as subject \gset
do $$
begin
    begin
        insert into public.user_entries (created_at, user_id, prompt_type, result)
        values (now(), '5F2B1C3E-8A4D-4E6F-9B7A-1C2D3E4F5A6B', 'summarise', 'x');
        raise exception 'FAIL: an unknown prompt type was stored';
    exception when check_violation then
        null;
    end;
end
$$;
commit;

-- Storage: the bucket exists; Alice uploads into her own folder only.
do $$
begin
    if not exists (select 1 from storage.buckets where id = 'assets' and not public) then
        raise exception 'FAIL: the private bucket "assets" is missing';
    end if;
    if not exists (select 1 from storage.buckets
                   where id = 'assets' and file_size_limit between 1 and 10485760
                     and allowed_mime_types = array['image/jpeg']) then
        raise exception 'FAIL: the bucket "assets" has no size limit or accepts other types than image/jpeg';
    end if;
end
$$;

begin;
set local role authenticated;
select set_config('request.jwt.claim.sub', :'alice', true) as subject \gset
do $$
begin
    insert into storage.objects (bucket_id, name)
    values ('assets', '5F2B1C3E-8A4D-4E6F-9B7A-1C2D3E4F5A6B/7b0e5c1a-1111-4000-8000-000000000001/picture.jpg');
    begin
        insert into storage.objects (bucket_id, name)
        values ('assets', '0A1B2C3D-4E5F-4A6B-8C7D-9E0F1A2B3C4D/7b0e5c1a-1111-4000-8000-000000000002/picture.jpg');
        raise exception 'FAIL: Alice uploaded into Bob''s folder';
    exception when insufficient_privilege then
        null;
    end;
    begin
        insert into storage.objects (bucket_id, name) values ('assets', 'picture.jpg');
        raise exception 'FAIL: Alice uploaded outside any user folder';
    exception when insufficient_privilege then
        null;
    end;
    -- Only <own id>/<entry id>/picture.jpg: no other name, depth or file.
    declare
        bad text;
    begin
        foreach bad in array array[
            '5F2B1C3E-8A4D-4E6F-9B7A-1C2D3E4F5A6B/picture.jpg',
            '5F2B1C3E-8A4D-4E6F-9B7A-1C2D3E4F5A6B/7b0e5c1a-1111-4000-8000-000000000003/other.html',
            '5F2B1C3E-8A4D-4E6F-9B7A-1C2D3E4F5A6B/7b0e5c1a-1111-4000-8000-000000000003/x/picture.jpg',
            '5F2B1C3E-8A4D-4E6F-9B7A-1C2D3E4F5A6B/../picture.jpg',
            '5F2B1C3E-8A4D-4E6F-9B7A-1C2D3E4F5A6B//picture.jpg',
            '5F2B1C3E-8A4D-4E6F-9B7A-1C2D3E4F5A6B/huge-blob-of-anything/picture.jpg',
            '5F2B1C3E-8A4D-4E6F-9B7A-1C2D3E4F5A6B/7b0e5c1a-1111-4000-8000-000000000003/picture.jpg.exe']
        loop
            begin
                insert into storage.objects (bucket_id, name) values ('assets', bad);
                raise exception 'FAIL: Alice uploaded %', bad;
            exception when insufficient_privilege then
                null;
            end;
        end loop;
    end;
    begin
        insert into storage.objects (bucket_id, name)
        values ('assets', '5F2B1C3E-8A4D-4E6F-9B7A-1C2D3E4F5A6B/7b0e5c1a-1111-4000-8000-000000000001/picture.jpg');
        raise exception 'FAIL: the same picture was stored twice';
    exception when unique_violation then
        null;
    end;
end
$$;
commit;

begin;
set local role authenticated;
select set_config('request.jwt.claim.sub', :'bob', true) as subject \gset
do $$
begin
    if exists (select 1 from storage.objects) then
        raise exception 'FAIL: Bob sees Alice''s picture';
    end if;
end
$$;
commit;

-- Loading the schema a second time changes nothing and fails nothing (checked by the script).
select 'schema checks passed' as result;
