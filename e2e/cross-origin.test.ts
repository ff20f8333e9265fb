// End to end: the local server refuses pages of other origins.

import { existsSync, writeFileSync } from 'node:fs'
import { createServer, type Server } from 'node:http'
import { once } from 'node:events'
import path from 'node:path'
import { afterAll, beforeAll, expect, it } from 'vitest'
import { newPage, snapshotFolder, useSession } from './harness'

const session = useSession()
const stem = 'R_202501051507_100'

// A second local server, standing in for any dev server on another port of 127.0.0.1.
let other: Server
let otherOrigin = ''
let attackerPage = ''

beforeAll(async () => {
  other = createServer((_, response) => {
    response.writeHead(200, { 'Content-Type': 'text/html' })
    response.end(attackerPage)
  })
  other.listen(0, '127.0.0.1')
  await once(other, 'listening')
  const address = other.address()
  if (!address || typeof address === 'string') throw new Error('no port')
  otherOrigin = `http://127.0.0.1:${address.port}`
})

afterAll(() => new Promise<void>((resolve) => other.close(() => resolve())))

it('refuses calls from a page of another local port even when that page knows the token', async () => {
  writeFileSync(path.join(snapshotFolder(session.server), `${stem}.db`), '')
  const target = new URL(session.server.url)
  const token = target.searchParams.get('token')!
  const call = `${target.origin}/ipc/delete_snapshot_file?token=${token}`
  // The worst case: the other page has learnt the token. A form can send only a few body types
  // and no header of its own; a no-cors fetch drops the token header; a cors fetch needs a
  // preflight that the server never grants.
  attackerPage = `<!doctype html><body>
    <form method="POST" action="${call}" enctype="text/plain">
      <input name='{"selectedRowFileName":"${stem}","x":"' value='"}'>
    </form>
    <script>
      window.attempts = (async () => {
        const body = JSON.stringify({ selectedRowFileName: '${stem}' })
        const headers = { 'Content-Type': 'application/json', 'X-Ovelle-Token': '${token}' }
        const outcomes = []
        for (const mode of ['no-cors', 'cors']) {
          try {
            const response = await fetch('${call}', { method: 'POST', mode, headers, body })
            outcomes.push(mode + ' ' + response.type + ' ' + response.status)
          } catch (error) {
            outcomes.push(mode + ' failed')
          }
        }
        return outcomes
      })()
    </script>
  </body>`

  const owner = await newPage(session.browser)
  await owner.goto(session.server.url)
  await owner.getByRole('button', { name: 'Open settings' }).waitFor()

  const page = await newPage(session.browser)
  await page.goto(otherOrigin)
  expect(await page.evaluate(() => (window as unknown as { attempts: Promise<string[]> }).attempts)).toEqual([
    'no-cors opaque 0',
    'cors failed',
  ])
  const [response] = await Promise.all([
    page.waitForNavigation(),
    page.evaluate(() => document.querySelector('form')!.submit()),
  ])
  expect(response?.status()).toBe(403)
  expect(existsSync(path.join(snapshotFolder(session.server), `${stem}.db`))).toBe(true)

  // The owner's page still works, and sends the token in a header that no cookie duplicates.
  const cookies = await Promise.all(session.browser.contexts().map((context) => context.cookies()))
  expect(cookies.flat()).toEqual([])
  await owner.reload()
  await owner.getByRole('button', { name: 'Open settings' }).click()
  await owner.getByRole('checkbox', { name: `Select snapshot ${stem}` }).waitFor()
})
