// The Fleet view against a real fleet store: two hosts push (one machine posing as both), the
// server reads the store with --fleet, and the page shows the hosts and a root's compared tree.

import { execFileSync } from 'node:child_process'
import { mkdirSync, rmSync, writeFileSync } from 'node:fs'
import { mkdtemp, rm } from 'node:fs/promises'
import { tmpdir } from 'node:os'
import path from 'node:path'
import type { Browser, Page } from 'playwright-core'
import { afterAll, beforeAll, describe, expect, it } from 'vitest'
import { launchBrowser, newPage, ovelleBinary, startServer, type OvelleServer } from './harness'
import { serverPrograms, startCluster, type PgCluster } from './pg-cluster'

const bin = serverPrograms()
if (!bin) console.warn('fleet.test.ts skipped: no PostgreSQL server programs under /usr/lib/postgresql (scripts/setup.sh installs them)')

describe.skipIf(!bin)('the Fleet view', () => {
  let cluster: PgCluster
  let server: OvelleServer
  let browser: Browser
  let page: Page
  let tree: string
  const homes: string[] = []

  /** `ovelle ARGS` with the data folder `home`. */
  const ovelle = (home: string, args: string[]) =>
    execFileSync(ovelleBinary, args, { env: { ...process.env, XDG_DATA_HOME: home }, encoding: 'utf8' })

  const write = (file: string, bytes: number) => {
    mkdirSync(path.dirname(path.join(tree, file)), { recursive: true })
    writeFileSync(path.join(tree, file), Buffer.alloc(bytes, 'x'))
  }

  beforeAll(async () => {
    cluster = await startCluster(bin!)
    tree = await mkdtemp(path.join(tmpdir(), 'ovelle-fleet-tree-'))
    for (let i = 0; i < 2; i++) homes.push(await mkdtemp(path.join(tmpdir(), 'ovelle-fleet-home-')))
    // web-01: two snapshots; between them "old" goes, "fresh" comes and "photos" grows.
    write('photos/a.jpg', 4000)
    write('old/logs/x.log', 3000)
    ovelle(homes[0], ['scan', tree, '--save'])
    // db-01 saw the first state only.
    ovelle(homes[1], ['scan', tree, '--save'])
    rmSync(path.join(tree, 'old'), { recursive: true })
    write('fresh/new.bin', 2000)
    write('photos/b.jpg', 6000)
    ovelle(homes[0], ['scan', tree, '--save'])
    ovelle(homes[0], ['push', '--to', cluster.url, '--machine-id', 'aaaa0001', '--host-name', 'web-01'])
    ovelle(homes[1], ['push', '--to', cluster.url, '--machine-id', 'bbbb0002', '--host-name', 'db-01'])

    server = await startServer(['--fleet', cluster.url])
    browser = await launchBrowser()
    page = await newPage(browser)
    await page.goto(server.url)
  })

  afterAll(async () => {
    await browser?.close()
    await server?.stop()
    await cluster?.stop()
    for (const home of homes) await rm(home, { recursive: true, force: true })
    if (tree) await rm(tree, { recursive: true, force: true })
  })

  it('lists the hosts with their last snapshot and used space', async () => {
    await page.getByRole('button', { name: 'Fleet' }).click()
    const hosts = page.getByRole('table', { name: 'Hosts' })
    const web = hosts.getByRole('row').filter({ hasText: 'web-01' })
    await expect.poll(() => web.count()).toBe(1)
    const cells = await web.getByRole('cell').allInnerTexts()
    expect(cells[0]).toBe('web-01')
    expect(cells[1]).toMatch(/^\d{4}-\d\d-\d\d \d\d:\d\d$/)
    expect(cells[2]).toBe('11.72 KB') // 4000 + 6000 + 2000 bytes
    expect(await hosts.getByRole('row').filter({ hasText: 'db-01' }).getByRole('cell').nth(2).innerText()).toBe('6.84 KB') // 4000 + 3000
  })

  it("opens a root's tree compared with the snapshot before, new and deleted folders marked", async () => {
    await page.getByRole('table', { name: 'Hosts' }).getByRole('row').filter({ hasText: 'web-01' }).click()
    const fresh = page.getByRole('treeitem').filter({ hasText: 'fresh' })
    await expect.poll(() => fresh.getAttribute('data-kind')).toBe('new')
    expect(await fresh.innerText()).toContain('New')
    const old = page.getByRole('treeitem').filter({ hasText: 'old' })
    expect(await old.getAttribute('data-kind')).toBe('deleted')
    expect(await page.getByRole('treeitem').filter({ hasText: 'photos' }).getAttribute('data-kind')).toBe('grown')

    // A deleted folder opens onto what it held, deleted too.
    await page.getByRole('button', { name: 'Expand old' }).click()
    const logs = page.getByRole('treeitem').filter({ hasText: 'logs' })
    await expect.poll(() => logs.getAttribute('data-kind')).toBe('deleted')
    expect(await logs.getAttribute('aria-level')).toBe('2')
    await page.screenshot({ path: process.env.OVELLE_SHOTS ? path.join(process.env.OVELLE_SHOTS, 'fleet-view.png') : path.join(tmpdir(), 'fleet-view.png') })
  })
})
