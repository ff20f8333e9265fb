// End to end: patterns set in Settings leave folders out of the next scan, and a comparison with a
// scan that left out other things says so.

import { mkdirSync, writeFileSync } from 'node:fs'
import { mkdtemp, rm } from 'node:fs/promises'
import { tmpdir } from 'node:os'
import path from 'node:path'
import type { Browser, Page } from 'playwright-core'
import { afterAll, beforeAll, expect, it } from 'vitest'
import { launchBrowser, newPage, recordCommands, startServer, type OvelleServer } from './harness'

let server: OvelleServer
let browser: Browser
let page: Page
let fixture: string
let calls: [string, unknown][]

beforeAll(async () => {
  fixture = await mkdtemp(path.join(tmpdir(), 'ovelle-exclusions-'))
  const files: Record<string, number> = {
    'web/node_modules/pkg/index.js': 40000,
    'web/app.js': 300,
    'web/cache.tmp': 500,
    'docs/a.txt': 2000,
  }
  for (const [relative, length] of Object.entries(files)) {
    mkdirSync(path.dirname(path.join(fixture, relative)), { recursive: true })
    writeFileSync(path.join(fixture, relative), Buffer.alloc(length, 'x'))
  }
  server = await startServer()
  browser = await launchBrowser()
  page = await newPage(browser)
  calls = recordCommands(page)
  await page.route('**/ipc/retreive_disks', (route) => route.fulfill({ json: { ok: [{ name: `${fixture}/`, desc: 'Fixture disk' }] } }))
  await page.goto(server.url)
  await page.getByText('Start Snapshot').waitFor()
})

afterAll(async () => {
  await browser?.close()
  await server?.stop()
  await rm(fixture, { recursive: true, force: true })
})

async function shot(name: string) {
  if (process.env.OVELLE_SHOTS) await page.screenshot({ path: path.join(process.env.OVELLE_SHOTS, name) })
}

async function scanFixture(save: boolean) {
  await page.getByRole('combobox', { name: 'Disk' }).click()
  await page.getByRole('option', { name: 'Fixture disk' }).click()
  const saveBox = page.getByRole('checkbox', { name: 'Save Snapshot' })
  if ((await saveBox.getAttribute('aria-checked')) !== String(save)) await saveBox.click()
  await page.getByRole('button', { name: 'Scan', exact: true }).click()
  await page.getByRole('button', { name: 'Back to home' }).waitFor()
  const rootRow = page.getByRole('row', { name: path.basename(fixture), exact: true })
  await rootRow.waitFor()
  if ((await rootRow.getAttribute('aria-expanded')) === 'false') await rootRow.click()
}

it('leaves out a folder named in Settings, and says so beside a comparison with a scan that did not', async () => {
  // A first scan, saved, leaves nothing out.
  await scanFixture(true)
  await page.getByRole('row', { name: 'web', exact: true }).click()
  await page.getByRole('row', { name: 'node_modules', exact: true }).waitFor()

  await page.getByRole('button', { name: 'Open settings' }).click()
  await page.getByRole('textbox', { name: 'Exclusions' }).fill('node_modules\n*.tmp')
  await page.getByText('2 patterns, from the next scan on.').waitFor()
  await shot('exclusions-settings.png')
  await page.keyboard.press('Escape')

  await page.getByRole('button', { name: 'Back to home' }).click()
  await scanFixture(false)
  const scans = calls.filter(([name]) => name === 'disk_scan').map(([, args]) => args as Record<string, unknown>)
  expect(scans.at(-1)?.exclude).toEqual(['node_modules', '*.tmp'])
  expect(scans[0]?.exclude).toBeUndefined()

  await page.getByRole('row', { name: 'web', exact: true }).click()
  await page.getByRole('row', { name: 'app.js', exact: true }).waitFor()
  expect(await page.getByRole('row', { name: 'node_modules', exact: true }).count()).toBe(0)
  expect(await page.getByRole('row', { name: 'cache.tmp', exact: true }).count()).toBe(0)
  await page.getByRole('button', { name: 'Compare with' }).click()
  await page.getByRole('menuitem').first().click()
  const note = page.getByTestId('scope-note')
  await note.waitFor()
  expect(await note.textContent()).toContain('this scan left out node_modules, *.tmp')
  await shot('exclusions-compared.png')
})
