-- Row-level security and limits of schema.sql, checked as the roles the backend uses for requests.
-- Alice and Bob sign in; their ids arrive lower-case in the token and upper-case in the rows.
\set ON_ERROR_STOP on
\set alice '5f2b1c3e-8a4d-4e6f-9b7a-1c2d3e4f5a6b'
\set bob '0a1b2c3d-4e5f-4a6b-8c7d-9e0f1a2b3c4d'
\set alice_upper '5F2B1C3E-8A4D-4E6F-9B7A-1C2D3E4F5A6B'
\set bob_upper '0A1B2C3D-4E5F-4A6B-8C7D-9E0F1A2B3C4D'
-- Only failures are shown (on standard error); the results of the checks themselves are not.
\o /dev/null

-- checks.refused(statement, sqlstate, what it would mean): the statement must fail with exactly that
-- state (42501 insufficient privilege or a row-level security refusal, 23514 a check, 23505 a
-- duplicate); it runs as the current role and leaves nothing behind either way.
create schema checks;
create function checks.refused(statement text, expected text, meaning text) returns void
    language plpgsql
    as $$
begin
    execute statement;
    raise exception 'FAIL: %', meaning using errcode = 'BVF01';
exception when others then
    if sqlstate <> expected then
        raise;
    end if;
end
$$;
-- checks.expect(condition, what it would mean when false).
create function checks.expect(condition boolean, meaning text) returns void
    language plpgsql
    as $$
begin
    if condition is not true then
        raise exception 'FAIL: %', meaning using errcode = 'BVF01';
    end if;
end
$$;
grant usage on schema checks to anon, authenticated;
grant execute on all functions in schema checks to anon, authenticated;

insert into auth.users (id, email) values (:'alice', 'alice@example.com'), (:'bob', 'bob@example.com');

-- Alice stores two answers under her upper-case id and reads back the id of each.
begin;
set local role authenticated;
select set_config('request.jwt.claim.sub', :'alice', true) as subject \gset
insert into public.user_entries (created_at, user_id, prompt_type, result)
values ('2025-01-31T09:05:07Z', :'alice_upper', 'translate', 'Hallo')
returning id as alice_entry \gset
insert into public.user_entries (created_at, user_id, prompt_type, result)
values (now(), :'alice_upper', 'answer', '')
returning id as alice_second_entry \gset
select checks.expect(:'alice_entry' <> '' and :'alice_second_entry' <> '', 'an insert returned no id');
commit;

-- Bob stores one answer; he cannot store one in Alice's name, whatever the case of her id.
begin;
set local role authenticated;
select set_config('request.jwt.claim.sub', :'bob', true) as subject \gset
insert into public.user_entries (created_at, user_id, prompt_type, result)
values (now(), :'bob_upper', 'explain', 'Bob''s')
returning id as bob_entry \gset
select checks.refused(format($$insert into public.user_entries (user_id, prompt_type, result)
                               values (%L, 'answer', 'forged')$$, :'alice_upper'),
                      '42501', 'Bob stored a row in Alice''s name (upper case)');
select checks.refused(format($$insert into public.user_entries (user_id, prompt_type, result)
                               values (%L, 'answer', 'forged')$$, :'alice'),
                      '42501', 'Bob stored a row in Alice''s name (lower case)');
select checks.expect((select count(*) from public.user_entries) = 1, 'Bob sees other rows than his one');
commit;

-- Nobody changes or removes rows: update, delete and truncate are not granted to either request
-- role (truncate would pass row-level security by).
begin;
set local role authenticated;
select set_config('request.jwt.claim.sub', :'bob', true) as subject \gset
select checks.refused($$update public.user_entries set result = 'changed'$$, '42501', 'Bob could update rows');
select checks.refused($$delete from public.user_entries$$, '42501', 'Bob could delete rows');
select checks.refused($$truncate public.user_entries$$, '42501', 'Bob could truncate the history');
commit;

-- Alice sees exactly her two rows.
begin;
set local role authenticated;
select set_config('request.jwt.claim.sub', :'alice', true) as subject \gset
select checks.expect((select count(*) from public.user_entries) = 2, 'Alice does not see exactly her two rows');
select checks.expect(not exists (select 1 from public.user_entries where lower(user_id) <> :'alice'),
                     'Alice sees another user''s row');
commit;

-- Nobody signed in: no reading, no writing, no truncating.
begin;
set local role anon;
select checks.refused(format($$insert into public.user_entries (user_id, prompt_type, result)
                               values (%L, 'answer', 'anonymous')$$, :'alice_upper'),
                      '42501', 'an anonymous request stored a row');
select checks.refused($$select count(*) from public.user_entries$$, '42501', 'an anonymous request read the history');
select checks.refused($$truncate public.user_entries$$, '42501', 'an anonymous request could truncate the history');
commit;

-- A signed-in user without a token subject (auth.uid() null) gets nothing either.
begin;
set local role authenticated;
select checks.refused(format($$insert into public.user_entries (user_id, prompt_type, result)
                               values (%L, 'answer', 'no subject')$$, :'alice_upper'),
                      '42501', 'a request without a subject stored a row');
commit;

-- Rows that are not what the program writes are refused: an unknown prompt type, an answer longer
-- than the program's own limit (4 Mi characters); the longest answer it keeps is stored.
begin;
set local role authenticated;
select set_config('request.jwt.claim.sub', :'alice', true) as subject \gset
select checks.refused(format($$insert into public.user_entries (user_id, prompt_type, result)
                               values (%L, 'summarise', 'x')$$, :'alice_upper'),
                      '23514', 'an unknown prompt type was stored');
select checks.refused(format($$insert into public.user_entries (user_id, prompt_type, result)
                               values (%L, 'answer', repeat('x', 4194305))$$, :'alice_upper'),
                      '23514', 'an answer of more than 4 Mi characters was stored');
select checks.refused(format($$insert into public.user_entries (user_id, prompt_type, result)
                               values (%L, 'answer', repeat('ä', 20000000))$$, :'alice_upper'),
                      '23514', 'an answer of 20,000,000 characters was stored');
insert into public.user_entries (user_id, prompt_type, result) values (:'alice_upper', 'answer', repeat('ä', 4194304));
rollback;

-- The time of a row is the server's: it is now() when none is sent, and one that lies further in
-- the future than a clock may be off (five minutes) becomes now(); a time just ahead is kept.
begin;
set local role authenticated;
select set_config('request.jwt.claim.sub', :'alice', true) as subject \gset
insert into public.user_entries (user_id, prompt_type, result) values (:'alice_upper', 'answer', 'no time')
returning created_at = now() as server_time \gset
select checks.expect(:'server_time', 'a row without a time did not get the server''s time');
insert into public.user_entries (created_at, user_id, prompt_type, result)
values ('2999-01-01T00:00:00Z', :'alice_upper', 'answer', 'pinned to the top')
returning created_at = now() as server_time \gset
select checks.expect(:'server_time', 'a row dated 2999 kept its date and sits at the top of the history');
insert into public.user_entries (created_at, user_id, prompt_type, result)
values (now() + interval '6 minutes', :'alice_upper', 'answer', 'a fast clock')
returning created_at = now() as server_time \gset
select checks.expect(:'server_time', 'a row six minutes ahead kept its time');
insert into public.user_entries (created_at, user_id, prompt_type, result)
values (now() + interval '1 minute', :'alice_upper', 'answer', 'a slightly fast clock')
returning created_at = now() + interval '1 minute' as own_time \gset
select checks.expect(:'own_time', 'a row one minute ahead lost the client''s time');
rollback;

-- Storage: the bucket exists, private, JPEG only, with a size limit.
select checks.expect(exists (select 1 from storage.buckets where id = 'assets' and not public),
                     'the private bucket "assets" is missing');
select checks.expect(exists (select 1 from storage.buckets
                             where id = 'assets' and file_size_limit between 1 and 10485760
                               and allowed_mime_types = array['image/jpeg']),
                     'the bucket "assets" has no size limit or accepts other types than image/jpeg');

-- Alice uploads the picture of her own entry, once; nothing else.
begin;
set local role authenticated;
select set_config('request.jwt.claim.sub', :'alice', true) as subject \gset
insert into storage.objects (bucket_id, name) values ('assets', format('%s/%s/picture.jpg', :'alice_upper', :'alice_entry'));
select checks.refused(format($$insert into storage.objects (bucket_id, name) values ('assets', %L)$$, bad.name),
                      '42501', format('Alice uploaded %s (%s)', bad.name, bad.why))
from (values
    (format('%s/%s/picture.jpg', :'bob_upper', :'bob_entry'), 'into Bob''s folder, under his entry'),
    (format('%s/%s/picture.jpg', :'alice_upper', :'bob_entry'), 'under Bob''s entry'),
    (format('%s/%s/picture.jpg', :'alice_upper', gen_random_uuid()), 'under an entry that does not exist'),
    ('picture.jpg', 'outside any user folder'),
    (format('%s/picture.jpg', :'alice_upper'), 'without an entry'),
    (format('%s/%s/other.html', :'alice_upper', :'alice_second_entry'), 'another file'),
    (format('%s/%s/x/picture.jpg', :'alice_upper', :'alice_second_entry'), 'one folder deeper'),
    (format('%s/../picture.jpg', :'alice_upper'), 'with a dot segment'),
    (format('%s//picture.jpg', :'alice_upper'), 'with an empty segment'),
    (format('%s/huge-blob-of-anything/picture.jpg', :'alice_upper'), 'under a made-up folder'),
    (format('%s/%s/picture.jpg.exe', :'alice_upper', :'alice_second_entry'), 'with another extension'),
    -- one entry, one picture: the name is exactly <upper-case user id>/<lower-case entry id>/picture.jpg
    (format('%s/%s/PICTURE.JPG', :'alice_upper', :'alice_entry'), 'a second picture of her entry, in upper case'),
    (format('%s/%s/Picture.Jpg', :'alice_upper', :'alice_entry'), 'a second picture of her entry, in mixed case'),
    (format('%s/%s/picture.jpg', :'alice', :'alice_entry'), 'a second picture of her entry, under her id in lower case'),
    (format('%s/%s/picture.jpg', overlay(:'alice_upper' placing 'f' from 2 for 1), :'alice_entry'),
     'a second picture of her entry, under her id in mixed case'),
    (format('%s/%s/picture.jpg', :'alice_upper', upper(:'alice_entry')), 'a second picture of her entry, under its id in upper case'),
    (format('%s/%s/picture.jpg', :'alice', :'alice_second_entry'), 'under her id in lower case'),
    (format('%s/%s/picture.jpg', :'alice_upper', upper(:'alice_second_entry')), 'under an entry id in upper case'),
    (format('%s/%s/PICTURE.JPG', :'alice_upper', :'alice_second_entry'), 'with the name in upper case')
) as bad (name, why);
select checks.refused(format($$insert into storage.objects (bucket_id, name) values ('assets', %L)$$,
                             format('%s/%s/picture.jpg', :'alice_upper', :'alice_entry')),
                      '23505', 'the same picture was stored twice');
commit;

-- Bob sees nothing of Alice's, and changes or removes nothing in storage although the hosted
-- service grants him every privilege on its tables.
begin;
set local role authenticated;
select set_config('request.jwt.claim.sub', :'bob', true) as subject \gset
select checks.expect(not exists (select 1 from storage.objects), 'Bob sees Alice''s picture');
update storage.objects set name = 'moved.jpg';
delete from storage.objects;
update storage.buckets set public = true;
select checks.refused($$insert into storage.buckets (id, name) values ('mine', 'mine')$$, '42501',
                      'Bob made a bucket of his own');
select checks.refused($$truncate storage.objects$$, '42501', 'Bob could truncate the stored pictures');
select checks.refused($$truncate storage.buckets cascade$$, '42501', 'Bob could truncate the buckets');
commit;

begin;
set local role anon;
select checks.refused($$truncate storage.objects$$, '42501', 'an anonymous request could truncate the stored pictures');
select checks.refused($$truncate storage.buckets cascade$$, '42501', 'an anonymous request could truncate the buckets');
select checks.refused(format($$insert into storage.objects (bucket_id, name) values ('assets', %L)$$,
                             format('%s/%s/picture.jpg', :'alice_upper', :'alice_second_entry')),
                      '42501', 'an anonymous request uploaded a picture');
commit;

select checks.expect((select count(*) from storage.objects) = 1, 'the stored picture was changed or removed');
select checks.expect((select name from storage.objects) = format('%s/%s/picture.jpg', :'alice_upper', :'alice_entry'),
                     'the stored picture was moved');
select checks.expect((select not public from storage.buckets where id = 'assets'), 'the bucket was made public');

-- Loading the schema a second time changes nothing and fails nothing (checked by the script).
\o
select 'schema checks passed' as result;
